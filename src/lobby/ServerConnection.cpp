#include "lobby/ServerConnection.h"

#include "platform/engine/ArgParser.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/EnetServerTransport.h"
#include "platform/net/NetClient.h"
#include "platform/net/ServiceHost.h"
#include "session/vocabulary.h"

namespace hollow {

std::optional<ServerAddress> ServerConnection::ParseAddress(std::string_view text,
                                                            uint16_t defaultPort,
                                                            std::string& error) {
  ServerAddress address;
  size_t colon = text.rfind(':');
  address.host = std::string(text.substr(0, colon));
  if (colon == std::string_view::npos) {
    address.port = defaultPort;
  } else {
    auto port = ArgParser::ReadInt(text.substr(colon + 1), 1, 65535);
    if (!port) {
      error = "\"" + std::string(text) + "\" has no port from 1 to 65535 after its ':'";
      return std::nullopt;
    }
    address.port = static_cast<uint16_t>(*port);
  }
  if (address.host.empty() || address.host.find_first_of(" \t/") != std::string::npos) {
    error = "\"" + std::string(text) + "\" is not HOST or HOST:PORT";
    return std::nullopt;
  }
  return address;
}

namespace {
int Rate(World& world, const char* key, int fallback) {
  int32_t rate = world.prefs().GetInt(key, fallback);
  if (rate >= 1 && rate <= 100) return rate;
  world.log().Warning(std::string("settings: \"") + key + "\" is " + std::to_string(rate) +
                      ", not 1..100; " + std::to_string(fallback) + " is used");
  return fallback;
}
}  // namespace

std::string ServerConnection::Where(World& world) {
  if (auto* self = world.system<ServerConnection>(); self && self->fixed_)
    return self->fixed_->text();
  std::string stored = world.prefs().GetString(kAddressKey, "");
  return stored.empty() ? "this machine" : stored;
}

void ServerConnection::ApplySettings(World& world, net::NetClient& client) {
  client.gameVersion = world.prefs().GetString(kVersionKey, session::kGameVersion);
  client.sendRate = Rate(world, kSendRateKey, session::kSendRate);
  client.serializationRate = Rate(world, kSerializationRateKey, session::kSerializationRate);
}

ServerConnection& ServerConnection::Install(World& world, std::optional<ServerAddress> fixed) {
  auto& self = world.AddSystem<ServerConnection>(world, std::move(fixed));
  net::NetClient::Of(world).SetTransportFactory([&self]() -> std::unique_ptr<net::ClientTransport> {
    std::optional<ServerAddress> to = self.Resolve();
    if (!to) return nullptr;
    self.world_.log().Info("net: connecting to " + to->text());
    return std::make_unique<net::EnetClientTransport>(to->host, to->port);
  });
  return self;
}

ServerConnection::ServerConnection(World& world, std::optional<ServerAddress> fixed)
    : world_(world), fixed_(std::move(fixed)) {
  serviceLog_.SetSink(
      [&world](const LogEntry& e) { world.log().Write(e.level, "room service: " + e.text); });
}

ServerConnection::~ServerConnection() {
  if (host_) host_->Shutdown();
}

std::optional<ServerAddress> ServerConnection::Resolve() {
  if (fixed_) return fixed_;
  Prefs& prefs = world_.prefs();
  int32_t storedPort = prefs.GetInt(kPortKey, kDefaultPort);
  uint16_t port =
      storedPort >= 1 && storedPort <= 65535 ? static_cast<uint16_t>(storedPort) : kDefaultPort;
  std::string stored = prefs.GetString(kAddressKey, "");
  if (!stored.empty()) {
    std::string error;
    if (auto address = ParseAddress(stored, port, error)) return address;
    world_.log().Error(std::string("settings: \"") + kAddressKey + "\": " + error);
    return std::nullopt;
  }
  ServerAddress local{"127.0.0.1", port};
  if (host_) return local;
  net::EnetServerOptions options;
  options.port = port;
  std::string error;
  auto transport = net::EnetServerTransport::Listen(options, error);
  if (!transport) {
    // Taken: most likely another game on this machine hosts it already.
    world_.log().Info("net: UDP port " + std::to_string(port) +
                      " is taken; joining the room service there");
    return local;
  }
  net::ServiceConfig config;
  config.gameVersion = net::NetClient::Of(world_).gameVersion;
  host_ = std::make_unique<net::ServiceHost>(std::move(transport), config, &serviceLog_);
  world_.log().Info("net: hosting the room service on UDP port " + std::to_string(port));
  return local;
}

void ServerConnection::EarlyUpdate() {
  if (!host_) return;
  host_->Pump(0);
  serviceLog_.Clear();  // printed through the game's log; nothing keeps it
}

}  // namespace hollow

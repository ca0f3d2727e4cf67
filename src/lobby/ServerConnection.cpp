/*
 * Decides where the client connects and, when that is this machine and the port is free, starts
 * the service there first. Install hands the client a factory that calls Resolve for each
 * transport; Resolve takes the fixed address, else the stored one, else the local port, and calls
 * StartService only for the last. StartService launches the program with the write end of a pipe
 * and waits briefly for its word, so a slow start can be told from a failed one. Settings are read
 * at the time of use, so a change counts from the next connection.
 */
#include "lobby/ServerConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/engine/ArgParser.h"
#include "platform/engine/ChildProcess.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/EnetServerTransport.h"
#include "platform/net/NetClient.h"
#include "session/vocabulary.h"

namespace hollow {

std::optional<ServerAddress> ServerConnection::ParseAddress(std::string_view text,
                                                            uint16_t defaultPort,
                                                            std::string& error) {
  ServerAddress address;
  // The last colon splits host from port. Without one, npos makes substr take the whole text as
  // host. "box:4000" gives host "box" and port 4000; "box:70000" fails on the port, and ":4000"
  // passes the port check but fails below on its empty host.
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

constexpr const char* kServiceLog = "room-service.log";

// A value outside 1..100 is replaced for this use and logged; the stored setting keeps it.
int Rate(World& world, const char* key, int fallback) {
  int32_t rate = world.prefs().GetInt(key, fallback);
  if (rate >= 1 && rate <= 100) return rate;
  world.log().Warning(std::string("settings: \"") + key + "\" is " + std::to_string(rate) +
                      ", not 1..100; " + std::to_string(fallback) + " is used");
  return fallback;
}

// True when a service could listen on UDP `port` of every interface now.
bool PortFree(uint16_t port) {
  net::EnetServerOptions options;
  options.port = port;
  options.maxPeers = 1;
  std::string error;
  // The probe's listener is a temporary that goes away with this statement, so the port is free
  // again for the service. The answer can be outdated at once, which is why StartService probes
  // again after a failed start.
  return net::EnetServerTransport::Listen(options, error) != nullptr;
}

// What the service started on `fd` says within `ms`: true for "ready", false when it
// closed without a word, nothing when it said nothing yet.
std::optional<bool> AwaitReady(int fd, int ms) {
  using Clock = std::chrono::steady_clock;
  // A fixed deadline, so wake-ups and partial reads can't stretch the wait: each round polls only
  // for the time left.
  Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
  std::string said;
  for (;;) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
    if (left <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    // Covers both a timeout and an interrupted poll; the deadline check above decides whether to
    // go on.
    if (poll(&p, 1, left) <= 0) continue;
    char buf[16];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      // The word may arrive in pieces, such as "rea" and then "dy", so the search runs over
      // everything read so far.
      said.append(buf, static_cast<size_t>(n));
      if (said.find("ready") != std::string::npos) return true;
    } else if (n == 0 || errno != EINTR) {
      return false;
    }
  }
}

}  // namespace

std::string ServerConnection::Where(World& world) {
  if (auto* self = world.system<ServerConnection>(); self && self->fixed_)
    return self->fixed_->text();
  std::string stored = world.prefs().GetString(kAddressKey, "");
  return stored.empty() ? "this machine" : stored;
}

// StartService passes the client's gameVersion to the service it starts, so these settings have to
// be applied before the first connection.
void ServerConnection::ApplySettings(World& world, net::NetClient& client) {
  client.gameVersion = world.prefs().GetString(kVersionKey, session::kGameVersion);
  client.sendRate = Rate(world, kSendRateKey, session::kSendRate);
  client.serializationRate = Rate(world, kSerializationRateKey, session::kSerializationRate);
}

ServerConnection& ServerConnection::Install(World& world, std::optional<ServerAddress> fixed) {
  auto& self = world.AddSystem<ServerConnection>(world, std::move(fixed));
  // The factory refers to the installed system and reads its address anew on each call. A null
  // transport means Resolve found nowhere to connect and has already logged why.
  net::NetClient::Of(world).SetTransportFactory([&self]() -> std::unique_ptr<net::ClientTransport> {
    std::optional<ServerAddress> to = self.Resolve();
    if (!to) return nullptr;
    self.world_.log().Info("net: connecting to " + to->text());
    return std::make_unique<net::EnetClientTransport>(to->host, to->port);
  });
  return self;
}

ServerConnection::ServerConnection(World& world, std::optional<ServerAddress> fixed)
    : world_(world), fixed_(std::move(fixed)) {}

std::optional<ServerAddress> ServerConnection::Resolve() {
  if (fixed_) return fixed_;
  Prefs& prefs = world_.prefs();
  int32_t storedPort = prefs.GetInt(kPortKey, kDefaultPort);
  // The range is checked before narrowing: a stored 70000 would otherwise wrap to 4464 instead of
  // giving the default.
  uint16_t port =
      storedPort >= 1 && storedPort <= 65535 ? static_cast<uint16_t>(storedPort) : kDefaultPort;
  std::string stored = prefs.GetString(kAddressKey, "");
  if (!stored.empty()) {
    std::string error;
    // A stored address that doesn't parse ends the attempt; it doesn't fall back to this machine,
    // which would put the player in a different lobby from the one they asked for.
    if (auto address = ParseAddress(stored, port, error)) return address;
    world_.log().Error(std::string("settings: \"") + kAddressKey + "\": " + error);
    return std::nullopt;
  }
  ServerAddress local{"127.0.0.1", port};
  if (!PortFree(port)) {
    // Taken: most likely another game on this machine started the service already.
    world_.log().Info("net: UDP port " + std::to_string(port) +
                      " is taken; joining the room service there");
    return local;
  }
  if (!StartService(port)) return std::nullopt;
  return local;
}

bool ServerConnection::StartService(uint16_t port) {
  Log& log = world_.log();
  const std::filesystem::path program = ChildProcess::ProgramDir() / "hollow-server";
  std::error_code ec;
  // With the error code this overload doesn't throw, and a path that can't be examined counts as
  // missing.
  if (!std::filesystem::is_regular_file(program, ec)) {
    log.Error("net: cannot start the room service: " + program.string() +
              " is missing (hollow-server is built and installed beside the game)");
    return false;
  }
  int32_t empty = world_.prefs().GetInt(kEmptySecondsKey, kDefaultEmptySeconds);
  if (empty < 1 || empty > 86400) {
    log.Warning(std::string("settings: \"") + kEmptySecondsKey + "\" is " + std::to_string(empty) +
                ", not 1..86400; " + std::to_string(kDefaultEmptySeconds) + " is used");
    empty = kDefaultEmptySeconds;
  }
  // Kept with the stored settings; a game without a settings file keeps no log.
  std::filesystem::path output;
  if (world_.prefs().persistent()) output = world_.prefs().path().parent_path() / kServiceLog;
  int ready[2];
  // Close-on-exec keeps both ends out of unrelated programs the game may start; a stray copy of
  // the write end would hide the service's exit from the reader.
  if (pipe2(ready, O_CLOEXEC) != 0) {
    log.Error("net: cannot start the room service: no pipe to hear it start");
    return false;
  }
  std::vector<std::string> args{program.string(),
                                "--port",
                                std::to_string(port),
                                "--exit-when-empty",
                                std::to_string(empty),
                                "--game-version",
                                net::NetClient::Of(world_).gameVersion,
                                "--ready-fd",
                                std::to_string(ready[1])};
  std::string error;
  int pid = ChildProcess::StartDetached(args, output, ready[1], error);
  // The game's own copy of the write end must be closed before waiting. While it is open, read
  // can't report end of file, so a service that died at once would look slow after the full 500
  // ms.
  close(ready[1]);
  if (pid == 0) {
    close(ready[0]);
    log.Error("net: cannot start the room service: " + error);
    return false;
  }
  // Three answers: nothing means still silent at the deadline, true means listening, and false
  // means the pipe closed or failed before "ready".
  std::optional<bool> up = AwaitReady(ready[0], kStartWaitMs);
  close(ready[0]);
  std::string where = output.empty() ? "" : "; its log: " + output.string();
  if (!up) {
    // Slow, not failed: the connection retries until the transport gives up.
    servicePid_ = pid;
    log.Warning("net: the room service (process " + std::to_string(pid) +
                ") is slow to start on UDP port " + std::to_string(port) + "; connecting" + where);
    return true;
  }
  if (*up) {
    servicePid_ = pid;
    log.Info("net: started the room service (process " + std::to_string(pid) + ") on UDP port " +
             std::to_string(port) + where);
    return true;
  }
  // A taken port after a failed start means another service won the race between the probe in
  // Resolve and this launch. That counts as success, but servicePid_ is left alone because the
  // process isn't this game's.
  if (!PortFree(port)) {
    // Another game's service bound the port first.
    log.Info("net: UDP port " + std::to_string(port) +
             " was taken meanwhile; joining the room service there");
    return true;
  }
  log.Error("net: the room service did not start on UDP port " + std::to_string(port) +
            (output.empty() ? std::string() : " (see " + output.string() + ")"));
  return false;
}

}  // namespace hollow

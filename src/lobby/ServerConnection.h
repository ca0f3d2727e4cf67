#pragma once
// How a player reaches a room service. The connection settings live in the stored
// settings:
//
//   "ServerAddress"      string  ""     HOST or HOST:PORT of a room service; empty: the
//                                       embedded one on this machine
//   "ServerPort"         int     47777  the embedded service's UDP port, and the port of
//                                       an address given without one
//   "GameVersion"        string  "1.0"  clients of another version do not meet
//   "SendRate"           int     20     sends per second, 1..100
//   "SerializationRate"  int     15     serializations per second, 1..100
//
// With no address, connecting hosts the room service (the same library as
// hollow-server) on UDP on every interface of this machine, so a friend on the same
// network joins with `hollow --server HOST:PORT`; when that port is taken, a service
// is already listening there and the client joins it instead, so two games started
// on one machine meet in one lobby. An address given to the program (--server)
// overrides the stored one for that run.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/World.h"

namespace hollow {
namespace net {
class NetClient;
class ServiceHost;
}  // namespace net

/// A room service's address.
struct ServerAddress {
  std::string host;
  uint16_t port = 0;
  std::string text() const { return host + ":" + std::to_string(port); }
};

class ServerConnection : public WorldSystem {
 public:
  static constexpr SystemPhase kPhase = SystemPhase::Network;
  static constexpr const char* kAddressKey = "ServerAddress";
  static constexpr const char* kPortKey = "ServerPort";
  static constexpr const char* kVersionKey = "GameVersion";
  static constexpr const char* kSendRateKey = "SendRate";
  static constexpr const char* kSerializationRateKey = "SerializationRate";
  static constexpr uint16_t kDefaultPort = 47777;

  /// "HOST" or "HOST:PORT" (port 1..65535); nothing, with `error` saying why, otherwise.
  static std::optional<ServerAddress> ParseAddress(std::string_view text, uint16_t defaultPort,
                                                   std::string& error);

  /// Where the next connection of `world` goes, in words: the address given to the
  /// program, else the stored one, else "this machine". Starts nothing.
  static std::string Where(World& world);

  /// The game version and the rates of the stored settings, on `client`.
  static void ApplySettings(World& world, net::NetClient& client);

  /// Lets `world`'s client connect: to `fixed` when given, else to the stored address,
  /// else to the embedded service, which starts on the first connection.
  static ServerConnection& Install(World& world, std::optional<ServerAddress> fixed);

  ServerConnection(World& world, std::optional<ServerAddress> fixed);
  ~ServerConnection() override;

  /// Where the next connection goes; starts the embedded service when that is where.
  std::optional<ServerAddress> Resolve();
  /// True while this game hosts the embedded service.
  bool hosting() const { return host_ != nullptr; }

  /// Serves the embedded service's traffic.
  void EarlyUpdate() override;

 private:
  World& world_;
  std::optional<ServerAddress> fixed_;
  std::unique_ptr<net::ServiceHost> host_;
  Log serviceLog_;
};

}  // namespace hollow

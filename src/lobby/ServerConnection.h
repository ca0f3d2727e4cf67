#pragma once
// How a player reaches a room service. The connection settings live in the stored
// settings:
//
//   "ServerAddress"        string  ""     HOST or HOST:PORT of a room service; empty: the
//                                         one on this machine
//   "ServerPort"           int     47777  the UDP port of the service on this machine,
//                                         and the port of an address given without one
//   "ServiceEmptySeconds"  int     30     how long a service this game starts stays up
//                                         with nobody connected, 1..86400
//   "GameVersion"          string  "1.0"  clients of another version do not meet
//   "SendRate"             int     20     sends per second, 1..100
//   "SerializationRate"    int     15     serializations per second, 1..100
//
// With no address, the game connects to the service on this machine's port. When nothing
// listens there yet, it first starts hollow-server (found beside the game) on that port
// of every interface, as a process of its own: the service lives on when this game ends,
// for as long as anyone is connected, and goes away by itself once nobody has been for
// "ServiceEmptySeconds"; its log is room-service.log in the data folder. A second game on
// the machine finds the port taken and joins that service, so two games meet in one
// lobby, and a friend on the same network joins with `hollow --server HOST:PORT`. An
// address given to the program (--server) overrides the stored one for that run.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/World.h"

namespace hollow {
namespace net {
class NetClient;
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
  static constexpr const char* kEmptySecondsKey = "ServiceEmptySeconds";
  static constexpr const char* kVersionKey = "GameVersion";
  static constexpr const char* kSendRateKey = "SendRate";
  static constexpr const char* kSerializationRateKey = "SerializationRate";
  static constexpr uint16_t kDefaultPort = 47777;
  static constexpr int32_t kDefaultEmptySeconds = 30;
  /// The longest a connection waits for a service it started to listen.
  static constexpr int kStartWaitMs = 500;

  /// "HOST" or "HOST:PORT" (port 1..65535); nothing, with `error` saying why, otherwise.
  static std::optional<ServerAddress> ParseAddress(std::string_view text, uint16_t defaultPort,
                                                   std::string& error);

  /// Where the next connection of `world` goes, in words: the address given to the
  /// program, else the stored one, else "this machine". Starts nothing.
  static std::string Where(World& world);

  /// The game version and the rates of the stored settings, on `client`.
  static void ApplySettings(World& world, net::NetClient& client);

  /// Lets `world`'s client connect: to `fixed` when given, else to the stored address,
  /// else to the service on this machine, started on the first connection if need be.
  static ServerConnection& Install(World& world, std::optional<ServerAddress> fixed);

  ServerConnection(World& world, std::optional<ServerAddress> fixed);

  /// Where the next connection goes; starts the service on this machine when that is
  /// where and nothing listens on its port. Nothing (logged) when it cannot be reached.
  std::optional<ServerAddress> Resolve();
  /// The process id of the last service this game started; 0 when it started none.
  int servicePid() const { return servicePid_; }

 private:
  /// Starts hollow-server on `port` and waits (briefly) for it to listen. False
  /// (logged) when it cannot start and nothing else took the port meanwhile.
  bool StartService(uint16_t port);

  World& world_;
  std::optional<ServerAddress> fixed_;
  int servicePid_ = 0;
};

}  // namespace hollow

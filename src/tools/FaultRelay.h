#pragma once
// A UDP relay that makes a bad network on purpose, for putting a game (or a test)
// behind it: it listens on one port, gives every client address its own socket
// towards the server, and passes the datagrams both ways with delay, jitter, loss,
// duplication and reordering. Each direction of each client draws its faults from a
// stream of its own, seeded from the relay's seed and the order in which the clients
// first spoke, so the same traffic meets the same faults on every run.
//
//   FaultRelay relay(options);
//   if (!relay.Open(error)) ...;
//   relay.Run(stop);  // until stop is set; or Pump() from a loop of one's own
//
// Delay is one way: a round trip through the relay takes twice --delay-ms longer.
// Jitter spreads each datagram's delay evenly over delay ± jitter (never below 0) but
// keeps each direction in order; only reordering puts a datagram behind the next one.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace hollow {

struct FaultOptions {
  double delayMs = 0;  ///< added to every datagram, each way
  double jitterMs = 0;
  double lossPercent = 0;
  double duplicatePercent = 0;  ///< sent twice
  /// Put behind the next datagram of its direction (at most every other one: 0..50).
  double reorderPercent = 0;
  uint64_t seed = 1;
};

struct FaultRelayOptions {
  uint16_t listenPort = 0;  ///< 0: a free port, which port() then tells
  std::string toHost = "127.0.0.1";
  uint16_t toPort = 0;
  FaultOptions faults;
  /// A client silent this long loses its socket towards the server.
  double idleSeconds = 60;
};

class FaultRelay {
 public:
  /// A reordered datagram waits at most this long past its time for one to overtake it.
  static constexpr double kHoldMs = 100;

  /// What happened to the datagrams of one direction.
  struct Counts {
    uint64_t received = 0;
    uint64_t sent = 0;
    uint64_t lost = 0;
    uint64_t duplicated = 0;
    uint64_t reordered = 0;
    uint64_t unsent = 0;  ///< refused by the socket (nothing listening there, say)
  };

  /// The options of the arguments of hollow-relay (see Usage()); nothing, with `error`
  /// naming the bad argument, when they are not usable; `help` when --help was asked.
  static std::optional<FaultRelayOptions> ParseArgs(const std::vector<std::string>& args,
                                                    bool& help, std::string& error);
  static const char* Usage();

  explicit FaultRelay(FaultRelayOptions options);
  ~FaultRelay();
  FaultRelay(const FaultRelay&) = delete;
  FaultRelay& operator=(const FaultRelay&) = delete;

  /// Finds the server and takes the listening port; false with `error` when either fails.
  bool Open(std::string& error);
  /// The port it listens on, once open.
  uint16_t port() const { return port_; }

  /// Waits at most `timeoutMs` for traffic, takes what came and sends what is due.
  void Pump(int timeoutMs);
  /// Pumps until `stop` is set.
  void Run(const std::atomic<bool>& stop);

  const Counts& toServer() const { return up_; }
  const Counts& toClients() const { return down_; }
  /// Client addresses with a socket towards the server now.
  int clients() const { return static_cast<int>(clients_.size()); }

 private:
  struct Client;
  struct Flow;
  struct Datagram {
    double due;  // ms on the relay's clock
    uint64_t order;
    int client;  // its number; gone clients' datagrams are dropped
    bool up;     // towards the server
    std::vector<uint8_t> bytes;
    bool operator>(const Datagram& o) const { return due != o.due ? due > o.due : order > o.order; }
  };

  double Now() const;
  void ReceiveFromClients(double now);
  void ReceiveFromServer(Client& client, double now);
  /// Puts one datagram through the faults of its direction.
  void Enter(Client& client, bool up, std::vector<uint8_t> bytes, double now);
  void ReleaseHeld(double now);
  void SendDue(double now);
  void DropIdle(double now);
  /// Milliseconds until something is due; -1 when nothing waits.
  double NextWake(double now) const;

  FaultRelayOptions options_;
  int listen_ = -1;
  uint16_t port_ = 0;
  std::vector<uint8_t> server_;                     // the server's sockaddr
  std::map<int, std::unique_ptr<Client>> clients_;  // by number
  std::map<std::string, int> numbers_;              // by address
  int madeClients_ = 0;
  std::priority_queue<Datagram, std::vector<Datagram>, std::greater<>> due_;
  uint64_t order_ = 0;
  Counts up_, down_;
  double start_ = 0;
};

}  // namespace hollow

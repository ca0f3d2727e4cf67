#pragma once
// An in-memory network for tests, offline play and benchmarks: one server end and any
// number of client ends on a shared clock that the owner moves. Deterministic: the same
// calls in the same order give the same deliveries. Optional latency, and loss of
// unreliable messages drawn from a seeded generator; reliable messages are never lost
// and every message keeps its order.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>

#include "platform/net/Transport.h"

namespace hollow::net {

struct MemoryLinkOptions {
  double latency = 0;   ///< seconds one message takes, each way
  double lossRate = 0;  ///< 0..1, the share of unreliable messages lost
  uint32_t seed = 1;    ///< seeds the loss draws
};

class MemoryHub {
 public:
  explicit MemoryHub(MemoryLinkOptions options = {});
  /// Ends still alive stop working (sends are dropped, polls return nothing).
  ~MemoryHub();
  MemoryHub(const MemoryHub&) = delete;
  MemoryHub& operator=(const MemoryHub&) = delete;

  /// The shared clock, in seconds from 0.
  double now() const { return now_; }
  /// Moves the clock forward; messages due by then become visible to Poll.
  void Advance(double seconds);
  /// The server end; nullptr while another one lives.
  std::unique_ptr<ServerTransport> Listen();
  /// A client end, unconnected until its Open(); the server sees it come from `address`.
  std::unique_ptr<ClientTransport> NewClient(std::string address = {});
  /// Messages and connection events on their way and not yet polled.
  size_t inFlight() const;
  /// Unreliable messages dropped by the simulated loss so far.
  size_t lost() const { return lost_; }
  /// Changes latency and loss for messages sent from now on (the generator is reseeded).
  void SetLinkOptions(MemoryLinkOptions options);

  /// Sees every message as it is sent, before any loss: the client's peer id, whether it
  /// goes to the server, its channel and bytes (valid during the call).
  using Tap = std::function<void(PeerId client, bool toServer, Channel channel,
                                 std::span<const uint8_t> bytes)>;
  void SetTap(Tap tap) { tap_ = std::move(tap); }

 private:
  friend class MemoryServerEnd;
  friend class MemoryClientEnd;

  struct Pending {
    double due = 0;
    TransportEvent event;
  };
  struct Link {
    std::deque<Pending> toClient;
    size_t queuedBytes = 0;     ///< of the messages in toClient
    bool serverClosed = false;  ///< the server ended it: the client's messages are ignored
    bool clientClosed = false;  ///< the client ended it: the server's messages are dropped
  };

  void Post(std::deque<Pending>& queue, TransportEvent event, double delay);
  bool Lose(Channel channel);
  void Drain(std::deque<Pending>& queue, std::vector<TransportEvent>& out);

  MemoryLinkOptions options_;
  std::mt19937 rng_;
  double now_ = 0;
  size_t lost_ = 0;
  PeerId nextPeer_ = 1;
  class MemoryServerEnd* server_ = nullptr;
  std::set<class MemoryClientEnd*> clients_;
  std::deque<Pending> toServer_;
  std::map<PeerId, Link> links_;
  Tap tap_;
};

}  // namespace hollow::net

/*
 * Simulates a network by moving events through queues stamped with a due time on the hub's clock.
 * Clients share one queue to the server, while each link has its own queue back; Poll on either
 * end takes what is due. The ends reach directly into the hub's links and queues, without locks.
 * Closing is two-sided: the end that closes marks the link and posts a Disconnected event, and the
 * link normally stays until the other end polls that event or closes too.
 */
#include "platform/net/MemoryHub.h"

#include <algorithm>

namespace hollow::net {

class MemoryServerEnd final : public ServerTransport {
 public:
  explicit MemoryServerEnd(MemoryHub* hub) : hub_(hub) {}
  ~MemoryServerEnd() override;

  void Poll(int, std::vector<TransportEvent>& out) override;
  void Send(PeerId peer, Channel channel, std::span<const uint8_t> bytes) override;
  void Disconnect(PeerId peer) override;
  void Flush() override {}
  double NowSeconds() const override { return hub_ ? hub_->now() : 0; }
  size_t QueuedBytes(PeerId peer) const override;

  // Not owned; becomes null when the hub is destroyed first, so it is tested before each use.
  MemoryHub* hub_;
};

class MemoryClientEnd final : public ClientTransport {
 public:
  MemoryClientEnd(MemoryHub* hub, std::string address) : hub_(hub), address_(std::move(address)) {}
  ~MemoryClientEnd() override;

  bool Open() override;
  void Close() override;
  void Poll(int, std::vector<TransportEvent>& out) override;
  void Send(Channel channel, std::span<const uint8_t> bytes) override;
  void Flush() override {}
  double NowSeconds() const override { return hub_ ? hub_->now() : 0; }

  MemoryHub* hub_;
  std::string address_;
  PeerId peer_ = 0;                         ///< the link while open
  bool connected_ = false;                  ///< its Connected event was polled
  // Kept apart from the links because a refused Open never gets a peer id.
  std::deque<MemoryHub::Pending> refused_;  ///< the answer to an Open with no server
};

// ---- Hub -------------------------------------------------------------------------------

MemoryHub::MemoryHub(MemoryLinkOptions options) : options_(options), rng_(options.seed) {}

// The ends belong to the callers and may outlive the hub, so their pointers back are cleared here.
MemoryHub::~MemoryHub() {
  if (server_) server_->hub_ = nullptr;
  for (auto* c : clients_) c->hub_ = nullptr;
}

void MemoryHub::Advance(double seconds) {
  // Zero and negative steps are ignored, so the clock never runs backwards.
  if (seconds > 0) now_ += seconds;
}

std::unique_ptr<ServerTransport> MemoryHub::Listen() {
  if (server_) return nullptr;
  auto end = std::make_unique<MemoryServerEnd>(this);
  server_ = end.get();
  return end;
}

std::unique_ptr<ClientTransport> MemoryHub::NewClient(std::string address) {
  auto end = std::make_unique<MemoryClientEnd>(this, std::move(address));
  clients_.insert(end.get());
  return end;
}

size_t MemoryHub::inFlight() const {
  size_t n = toServer_.size();
  for (const auto& [id, link] : links_) n += link.toClient.size();
  for (auto* c : clients_) n += c->refused_.size();
  return n;
}

void MemoryHub::SetLinkOptions(MemoryLinkOptions options) {
  options_ = options;
  rng_.seed(options.seed);
}

void MemoryHub::Post(std::deque<Pending>& queue, TransportEvent event, double delay) {
  queue.push_back(Pending{now_ + delay, std::move(event)});
}

// Reliable messages return before the draw, so they don't shift the random sequence. The draw lies
// in 0 up to but not including 1: a rate of 0.25 loses raw values below 1073741824, and a rate of
// 1 loses every unreliable message.
bool MemoryHub::Lose(Channel channel) {
  if (channel != Channel::Unreliable || options_.lossRate <= 0) return false;
  // Raw generator output against a threshold: the same on every standard library.
  double draw = static_cast<double>(rng_()) / 4294967296.0;
  if (draw >= options_.lossRate) return false;
  ++lost_;
  return true;
}

// Stops at the first event not yet due, which keeps the order even when latency drops. An event
// due at 0.2 holds back a later one due at 0.1 until the clock reaches 0.2.
void MemoryHub::Drain(std::deque<Pending>& queue, std::vector<TransportEvent>& out) {
  while (!queue.empty() && queue.front().due <= now_) {
    out.push_back(std::move(queue.front().event));
    queue.pop_front();
  }
}

// ---- Server end ------------------------------------------------------------------------

MemoryServerEnd::~MemoryServerEnd() {
  if (!hub_) return;
  for (auto it = hub_->links_.begin(); it != hub_->links_.end();) {
    MemoryHub::Link& link = it->second;
    // The client has already left, and its Disconnected event is about to be cleared with the
    // queue, so no later poll would remove this link.
    if (link.clientClosed) {
      it = hub_->links_.erase(it);
      continue;
    }
    if (!link.serverClosed) {
      link.serverClosed = true;
      hub_->Post(link.toClient, TransportEvent{TransportEvent::Type::Disconnected, 0, {}, {}},
                 hub_->options_.latency);
    }
    ++it;
  }
  hub_->toServer_.clear();
  hub_->server_ = nullptr;
}

void MemoryServerEnd::Poll(int, std::vector<TransportEvent>& out) {
  if (!hub_) return;
  std::vector<TransportEvent> due;
  hub_->Drain(hub_->toServer_, due);
  for (auto& e : due) {
    auto it = hub_->links_.find(e.peer);
    // Events can outlast their link, for example when the server disconnected the peer and the
    // client then closed. Ids are not reused by the hub, so they can't reach a newer link.
    if (it == hub_->links_.end()) continue;
    bool ended = e.type == TransportEvent::Type::Disconnected;
    bool ignored = it->second.serverClosed;
    if (ended) hub_->links_.erase(it);
    if (!ignored) out.push_back(std::move(e));
  }
}

void MemoryServerEnd::Send(PeerId peer, Channel channel, std::span<const uint8_t> bytes) {
  if (!hub_) return;
  auto it = hub_->links_.find(peer);
  if (it == hub_->links_.end() || it->second.serverClosed || it->second.clientClosed) return;
  if (hub_->tap_) hub_->tap_(peer, false, channel, bytes);
  if (hub_->Lose(channel)) return;
  // Counted only after the loss draw, so the total matches what really waits in the queue.
  it->second.queuedBytes += bytes.size();
  hub_->Post(
      it->second.toClient,
      TransportEvent{TransportEvent::Type::Received, 0, channel, {bytes.begin(), bytes.end()}},
      hub_->options_.latency);
}

size_t MemoryServerEnd::QueuedBytes(PeerId peer) const {
  if (!hub_) return 0;
  auto it = hub_->links_.find(peer);
  return it == hub_->links_.end() ? 0 : it->second.queuedBytes;
}

void MemoryServerEnd::Disconnect(PeerId peer) {
  if (!hub_) return;
  auto it = hub_->links_.find(peer);
  if (it == hub_->links_.end() || it->second.serverClosed) return;
  // With both sides closed nobody needs the link. The client's pending Disconnected event then
  // finds no link and is skipped, so the server doesn't see it.
  if (it->second.clientClosed) {
    hub_->links_.erase(it);
    return;
  }
  // Messages sent earlier stay queued ahead of the Disconnected event and still reach the client.
  it->second.serverClosed = true;
  hub_->Post(it->second.toClient, TransportEvent{TransportEvent::Type::Disconnected, 0, {}, {}},
             hub_->options_.latency);
}

// ---- Client end ------------------------------------------------------------------------

MemoryClientEnd::~MemoryClientEnd() {
  Close();
  if (hub_) hub_->clients_.erase(this);
}

bool MemoryClientEnd::Open() {
  if (!hub_ || peer_ != 0) return false;
  connected_ = false;
  double latency = hub_->options_.latency;
  if (!hub_->server_) {
    hub_->Post(refused_, TransportEvent{TransportEvent::Type::Disconnected, 0, {}, {}},
               2 * latency);
    return true;
  }
  peer_ = hub_->nextPeer_++;
  MemoryHub::Link& link = hub_->links_[peer_];
  // The server learns of the client after one latency and the client of its success after two, a
  // full round trip. With 0.05 that is 0.05 and 0.1 seconds after Open.
  hub_->Post(hub_->toServer_,
             TransportEvent{TransportEvent::Type::Connected, peer_, {}, {}, address_}, latency);
  hub_->Post(link.toClient, TransportEvent{TransportEvent::Type::Connected, 0, {}, {}},
             2 * latency);
  return true;
}

void MemoryClientEnd::Close() {
  refused_.clear();
  if (!hub_ || peer_ == 0) return;
  auto it = hub_->links_.find(peer_);
  if (it != hub_->links_.end()) {
    // No server will poll a Disconnected event for this link, so it is removed at once.
    if (it->second.serverClosed || !hub_->server_) {
      hub_->links_.erase(it);
    } else {
      // The link stays until the server polls the Disconnected event, so messages the client sent
      // before closing still arrive.
      it->second.clientClosed = true;
      it->second.toClient.clear();
      it->second.queuedBytes = 0;
      hub_->Post(hub_->toServer_, TransportEvent{TransportEvent::Type::Disconnected, peer_, {}, {}},
                 hub_->options_.latency);
    }
  }
  peer_ = 0;
  connected_ = false;
}

void MemoryClientEnd::Poll(int, std::vector<TransportEvent>& out) {
  if (!hub_) return;
  // The caller's vector may already hold events; only those added from here on are counted and
  // examined.
  size_t first = out.size();
  hub_->Drain(refused_, out);
  if (peer_ != 0) {
    auto it = hub_->links_.find(peer_);
    if (it != hub_->links_.end()) {
      hub_->Drain(it->second.toClient, out);
      for (size_t i = first; i < out.size(); ++i)
        it->second.queuedBytes -= std::min(it->second.queuedBytes, out[i].bytes.size());
    }
  }
  for (size_t i = first; i < out.size(); ++i) {
    if (out[i].type == TransportEvent::Type::Connected) connected_ = true;
    if (out[i].type == TransportEvent::Type::Disconnected) {
      // The server ended the link (or there was none): nothing after that counts.
      out.resize(i + 1);
      // Polling the end releases the link, after which Open may be called again and takes a new
      // id.
      if (peer_ != 0) hub_->links_.erase(peer_);
      peer_ = 0;
      connected_ = false;
      break;
    }
  }
}

void MemoryClientEnd::Send(Channel channel, std::span<const uint8_t> bytes) {
  // Sends are dropped until Connected has been polled, not merely until it is due.
  if (!hub_ || peer_ == 0 || !connected_) return;
  auto it = hub_->links_.find(peer_);
  if (it == hub_->links_.end() || it->second.serverClosed || !hub_->server_) return;
  if (hub_->tap_) hub_->tap_(peer_, true, channel, bytes);
  if (hub_->Lose(channel)) return;
  hub_->Post(
      hub_->toServer_,
      TransportEvent{TransportEvent::Type::Received, peer_, channel, {bytes.begin(), bytes.end()}},
      hub_->options_.latency);
}

}  // namespace hollow::net

/*
 * Runs a room service in the same process and turns what it sends into events for the one client.
 * Send calls straight into the service, whose answers go through Output into the inbox; Poll
 * updates the service and empties the inbox. A disconnect travels the same way, so the service is
 * torn down only when Poll reaches that event.
 */
#include "platform/net/LocalTransport.h"

#include <chrono>
#include <limits>

namespace hollow::net {

namespace {
constexpr PeerId kLocalPeer = 1;
}

class LocalTransport::Output final : public ServiceOutput {
 public:
  explicit Output(std::deque<TransportEvent>& inbox) : inbox_(inbox) {}
  void Send(PeerId, Channel channel, std::span<const uint8_t> bytes) override {
    if (!closed) {
      inbox_.push_back(
          TransportEvent{TransportEvent::Type::Received, 0, channel, {bytes.begin(), bytes.end()}});
    }
  }
  void DisconnectPeer(PeerId, DisconnectCause) override {
    if (closed) return;
    // Only marks the end: this call comes from the service, which must outlive it, so Poll does
    // the teardown.
    closed = true;
    inbox_.push_back(TransportEvent{TransportEvent::Type::Disconnected, 0, {}, {}});
  }
  bool closed = false;

 private:
  std::deque<TransportEvent>& inbox_;
};

LocalTransport::LocalTransport(ServiceConfig config) : config_(std::move(config)) {}

LocalTransport::~LocalTransport() = default;

ServiceConfig LocalTransport::DefaultConfig() {
  ServiceConfig c;
  c.gameVersion.clear();
  c.limits.lobbyUpdateInterval = 0;
  // One local client and no wire: a headless run faster than real time is no flood.
  c.limits.messagesPerSecond = std::numeric_limits<double>::infinity();
  c.limits.bytesPerSecond = std::numeric_limits<double>::infinity();
  return c;
}

bool LocalTransport::Open() {
  if (service_) return false;
  inbox_.clear();
  output_ = std::make_unique<Output>(inbox_);
  service_ = std::make_unique<RoomService>(config_, *output_);
  // Gives the service the current time before it meets its peer.
  service_->Update(NowSeconds());
  service_->OnPeerConnected(kLocalPeer);
  inbox_.push_back(TransportEvent{TransportEvent::Type::Connected, 0, {}, {}});
  return true;
}

void LocalTransport::Close() {
  // The service goes first because it holds a reference to the output.
  service_.reset();
  output_.reset();
  inbox_.clear();
}

void LocalTransport::Poll(int, std::vector<TransportEvent>& out) {
  if (service_) service_->Update(NowSeconds());
  while (!inbox_.empty()) {
    bool end = inbox_.front().type == TransportEvent::Type::Disconnected;
    out.push_back(std::move(inbox_.front()));
    inbox_.pop_front();
    // Close also clears the inbox, so nothing after the disconnect is delivered and Open can
    // succeed again.
    if (end) {
      Close();
      return;
    }
  }
}

void LocalTransport::Send(Channel channel, std::span<const uint8_t> bytes) {
  if (!service_ || output_->closed) return;
  service_->OnReceive(kLocalPeer, channel, bytes);
}

double LocalTransport::NowSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace hollow::net

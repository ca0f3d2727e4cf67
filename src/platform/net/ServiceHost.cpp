#include "platform/net/ServiceHost.h"

#include <algorithm>
#include <cmath>

namespace hollow::net {

ServiceHost::ServiceHost(std::unique_ptr<ServerTransport> transport, ServiceConfig config, Log* log)
    : transport_(std::move(transport)),
      service_(std::move(config), *this, log),
      interval_(service_.config().limits.sendInterval) {
  lastRelease_ = transport_->NowSeconds();
  service_.Update(lastRelease_);
}

void ServiceHost::Pump(int timeoutMs) {
  if (!heldMessages_.empty()) {
    // Wake in time to let what is held go.
    double left = lastRelease_ + interval_ - transport_->NowSeconds();
    timeoutMs = std::min(timeoutMs, std::max(0, static_cast<int>(std::ceil(left * 1000))));
  }
  clockMoved_ = false;
  transport_->PollEach(timeoutMs, *this);
  if (!clockMoved_) service_.Update(transport_->NowSeconds());
  if (interval_ > 0) {
    double now = transport_->NowSeconds();
    if (now - lastRelease_ < interval_) return;
    lastRelease_ = now;
    Release();
  }
  transport_->Flush();
}

void ServiceHost::OnEvent(const TransportEvent& e, std::span<const uint8_t> bytes) {
  if (!clockMoved_) {
    // Once per pump, when the wait is over: the service's pass is not per message.
    clockMoved_ = true;
    service_.Update(transport_->NowSeconds());
  }
  switch (e.type) {
    case TransportEvent::Type::Connected:
      service_.OnPeerConnected(e.peer, e.address);
      break;
    case TransportEvent::Type::Disconnected:
      service_.OnPeerDisconnected(e.peer);
      break;
    case TransportEvent::Type::Received:
      service_.OnReceive(e.peer, e.channel, bytes);
      break;
  }
}

void ServiceHost::Release() {
  for (const Held& h : heldMessages_)
    transport_->Send(h.peer, h.channel, std::span<const uint8_t>(held_).subspan(h.offset, h.size));
  heldMessages_.clear();
  held_.clear();
  heldBytes_.clear();
}

void ServiceHost::Shutdown() {
  service_.DisconnectAll(DisconnectCause::ServerShutdown, "the server is shutting down");
  Release();
  transport_->Flush();
}

void ServiceHost::Send(PeerId peer, Channel channel, std::span<const uint8_t> bytes) {
  if (interval_ <= 0) {
    transport_->Send(peer, channel, bytes);
    return;
  }
  heldMessages_.push_back(Held{peer, channel, held_.size(), bytes.size()});
  held_.insert(held_.end(), bytes.begin(), bytes.end());
  heldBytes_[peer] += bytes.size();
}

void ServiceHost::SendToEach(std::span<const PeerId> peers, Channel channel,
                             std::span<const uint8_t> bytes) {
  if (interval_ <= 0) {
    transport_->SendToEach(peers, channel, bytes);
    return;
  }
  for (PeerId peer : peers) Send(peer, channel, bytes);
}

void ServiceHost::DisconnectPeer(PeerId peer, DisconnectCause) {
  // What was held for the peer (its reason, at least) goes out before the connection ends.
  if (heldBytes_.count(peer)) Release();
  transport_->Disconnect(peer);
}

size_t ServiceHost::QueuedBytes(PeerId peer) const {
  size_t queued = transport_->QueuedBytes(peer);
  if (heldBytes_.empty()) return queued;
  if (auto it = heldBytes_.find(peer); it != heldBytes_.end()) queued += it->second;
  return queued;
}

}  // namespace hollow::net

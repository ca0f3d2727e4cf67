/*
 * Drives one room service from one transport: Pump polls, OnEvent passes each event to the
 * service, and the service's answers come back through SendToEach. With no send interval they go
 * straight to the transport; otherwise they gather in held_, heldMessages_ and heldPeers_ until
 * Release hands them over together. heldBytes_ keeps the same bytes as a sum per peer, so all four
 * must be filled and emptied together.
 */
#include "platform/net/ServiceHost.h"

#include <algorithm>
#include <cmath>

namespace hollow::net {

// service_ is declared before interval_ and heldBytes_, so both can read the limits back from it
// after `config` has been moved away.
ServiceHost::ServiceHost(std::unique_ptr<ServerTransport> transport, ServiceConfig config, Log* log)
    : transport_(std::move(transport)),
      service_(std::move(config), *this, log),
      interval_(service_.config().limits.sendInterval),
      heldBytes_(static_cast<size_t>(std::max(service_.config().limits.maxPeers, 1))) {
  lastRelease_ = transport_->NowSeconds();
  service_.Update(lastRelease_);
}

void ServiceHost::Pump(int timeoutMs) {
  if (!heldMessages_.empty()) {
    // Wake in time to let what is held go.
    double left = lastRelease_ + interval_ - transport_->NowSeconds();
    // Rounded up so that the wait does not end just short of the release: 12.5 ms left becomes 13.
    // An overdue release gives 0.
    timeoutMs = std::min(timeoutMs, std::max(0, static_cast<int>(std::ceil(left * 1000))));
  }
  clockMoved_ = false;
  transport_->PollEach(timeoutMs, *this);
  // Without any event OnEvent never ran, yet timeouts and paced sends still need the clock to
  // move.
  if (!clockMoved_) service_.Update(transport_->NowSeconds());
  if (interval_ > 0) {
    double now = transport_->NowSeconds();
    // Too early: what is held stays for a later pump, and the flush is left out as well.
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
    transport_->SendToEach(std::span<const PeerId>(heldPeers_).subspan(h.firstPeer, h.peers),
                           h.channel, std::span<const uint8_t>(held_).subspan(h.offset, h.size));
  for (PeerId peer : heldPeers_) heldBytes_.Erase(peer);
  heldMessages_.clear();
  heldPeers_.clear();
  held_.clear();
}

void ServiceHost::Shutdown() {
  service_.DisconnectAll(DisconnectCause::ServerShutdown, "the server is shutting down");
  Release();
  transport_->Flush();
}

void ServiceHost::Send(PeerId peer, Channel channel, std::span<const uint8_t> bytes) {
  SendToEach(std::span<const PeerId>(&peer, 1), channel, bytes);
}

void ServiceHost::SendToEach(std::span<const PeerId> peers, Channel channel,
                             std::span<const uint8_t> bytes) {
  if (interval_ <= 0) {
    transport_->SendToEach(peers, channel, bytes);
    return;
  }
  // Offsets rather than pointers, since the vectors may reallocate as they grow. After 10 bytes to
  // peers 1 and 2, a 30-byte message to peer 2 is stored with offset 10, size 30, firstPeer 2 and
  // peers 1, and heldBytes_ for peer 2 reaches 40.
  heldMessages_.push_back(
      Held{channel, held_.size(), bytes.size(), heldPeers_.size(), peers.size()});
  held_.insert(held_.end(), bytes.begin(), bytes.end());
  heldPeers_.insert(heldPeers_.end(), peers.begin(), peers.end());
  for (PeerId peer : peers) heldBytes_[peer] += bytes.size();
}

void ServiceHost::DisconnectPeer(PeerId peer, DisconnectCause) {
  // What was held for the peer (its reason, at least) goes out before the connection ends.
  if (heldBytes_.Find(peer)) Release();
  transport_->Disconnect(peer);
}

size_t ServiceHost::QueuedBytes(PeerId peer) const {
  // Held bytes have not reached the transport, so its own count misses them.
  size_t queued = transport_->QueuedBytes(peer);
  if (heldBytes_.empty()) return queued;
  if (const size_t* held = heldBytes_.Find(peer)) queued += *held;
  return queued;
}

}  // namespace hollow::net

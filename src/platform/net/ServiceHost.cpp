#include "platform/net/ServiceHost.h"

namespace hollow::net {

ServiceHost::ServiceHost(std::unique_ptr<ServerTransport> transport, ServiceConfig config, Log* log)
    : transport_(std::move(transport)), service_(std::move(config), *this, log) {
  service_.Update(transport_->NowSeconds());
}

void ServiceHost::Pump(int timeoutMs) {
  events_.clear();
  transport_->Poll(timeoutMs, events_);
  service_.Update(transport_->NowSeconds());
  for (auto& e : events_) {
    switch (e.type) {
      case TransportEvent::Type::Connected:
        service_.OnPeerConnected(e.peer, e.address);
        break;
      case TransportEvent::Type::Disconnected:
        service_.OnPeerDisconnected(e.peer);
        break;
      case TransportEvent::Type::Received:
        service_.OnReceive(e.peer, e.channel, e.bytes);
        break;
    }
  }
  transport_->Flush();
}

void ServiceHost::Shutdown() {
  service_.DisconnectAll(DisconnectCause::ServerShutdown, "the server is shutting down");
  transport_->Flush();
}

void ServiceHost::Send(PeerId peer, Channel channel, std::span<const uint8_t> bytes) {
  transport_->Send(peer, channel, bytes);
}

void ServiceHost::DisconnectPeer(PeerId peer, DisconnectCause) {
  transport_->Disconnect(peer);
}

size_t ServiceHost::QueuedBytes(PeerId peer) const {
  return transport_->QueuedBytes(peer);
}

}  // namespace hollow::net

#pragma once
// A room service bound to a server transport: the loop body of a server.

#include <memory>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/net/RoomService.h"
#include "platform/net/Transport.h"

namespace hollow::net {

class ServiceHost final : private ServiceOutput {
 public:
  /// `log` (optional) must outlive the host.
  ServiceHost(std::unique_ptr<ServerTransport> transport, ServiceConfig config, Log* log = nullptr);

  /// Waits up to `timeoutMs` for traffic, hands everything that arrived to the service,
  /// moves its clock, and puts its answers on the wire.
  void Pump(int timeoutMs);
  /// Tells every peer the service is going away, disconnects them and flushes.
  void Shutdown();

  RoomService& service() { return service_; }
  ServerTransport& transport() { return *transport_; }

 private:
  void Send(PeerId peer, Channel channel, std::span<const uint8_t> bytes) override;
  void DisconnectPeer(PeerId peer, DisconnectCause cause) override;
  size_t QueuedBytes(PeerId peer) const override;

  std::unique_ptr<ServerTransport> transport_;
  RoomService service_;
  std::vector<TransportEvent> events_;
};

}  // namespace hollow::net

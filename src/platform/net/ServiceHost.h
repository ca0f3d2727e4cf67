#pragma once
// A room service bound to a server transport: the loop body of a server.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/net/PeerSlots.h"
#include "platform/net/RoomService.h"
#include "platform/net/Transport.h"

namespace hollow::net {

class ServiceHost final : private ServiceOutput, private TransportSink {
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
  void SendToEach(std::span<const PeerId> peers, Channel channel,
                  std::span<const uint8_t> bytes) override;
  void DisconnectPeer(PeerId peer, DisconnectCause cause) override;
  size_t QueuedBytes(PeerId peer) const override;

  /// Each event goes to the service as the transport reads it, the clock moved first.
  void OnEvent(const TransportEvent& event, std::span<const uint8_t> bytes) override;

  /// Hands what the send interval held to the transport.
  void Release();

  /// A message held for the send interval: its bytes in `held_`, its recipients in
  /// `heldPeers_`; it goes out as one packet for them all.
  struct Held {
    Channel channel;
    size_t offset;
    size_t size;
    size_t firstPeer;
    size_t peers;
  };

  std::unique_ptr<ServerTransport> transport_;
  RoomService service_;
  bool clockMoved_ = false;  ///< during a pump: the service's clock was moved for it
  double interval_ = 0;
  double lastRelease_ = 0;
  std::vector<uint8_t> held_;  ///< the held messages, end to end
  std::vector<Held> heldMessages_;
  std::vector<PeerId> heldPeers_;
  PeerSlots<size_t> heldBytes_;  ///< what is held for each peer with something held
};

}  // namespace hollow::net

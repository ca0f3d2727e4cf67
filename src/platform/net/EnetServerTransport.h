#pragma once
// The server end over UDP with ENet: channel 0 reliable and ordered, channel 1
// unreliable and sequenced.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/Transport.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetPacket;

namespace hollow::net {

struct EnetServerOptions {
  std::string host = "0.0.0.0";  ///< the address to bind; "0.0.0.0" for every interface
  uint16_t port = 0;             ///< 0 picks a free port (see EnetServerTransport::port)
  size_t maxPeers = 4000;        ///< connections ENet accepts (at most 4095)
  /// Larger incoming packets are dropped by ENet before reassembly; also the largest
  /// one the server sends (a room list of many rooms).
  size_t maxPacketBytes = 4 << 20;
  /// Buffer space one peer may hold with partly received packets.
  size_t maxWaitingBytes = 1 << 20;
};

class EnetServerTransport final : public ServerTransport {
 public:
  /// Binds and listens; nullptr with `error` set (naming the address) when it cannot.
  static std::unique_ptr<EnetServerTransport> Listen(const EnetServerOptions& options,
                                                     std::string& error);
  /// Disconnects every peer, waiting up to half a second for them to acknowledge.
  ~EnetServerTransport() override;

  /// The bound UDP port.
  uint16_t port() const { return port_; }

  void Poll(int timeoutMs, std::vector<TransportEvent>& out) override;
  /// A message's bytes are ENet's packet, destroyed once the sink returns.
  void PollEach(int timeoutMs, TransportSink& sink) override;
  void Send(PeerId peer, Channel channel, std::span<const uint8_t> bytes) override;
  /// Unreliable messages go as one packet shared by the peers: ENet lets go of it once
  /// sent, so it is not counted among what a peer holds.
  void SendToEach(std::span<const PeerId> peers, Channel channel,
                  std::span<const uint8_t> bytes) override;
  void Disconnect(PeerId peer) override;
  void Flush() override;
  double NowSeconds() const override;
  /// Bytes of the packets ENet still holds for the peer: queued, or sent and not acknowledged.
  size_t QueuedBytes(PeerId peer) const override;

 private:
  /// The packets sent to one peer, each with a reference of ours: ENet drops its own
  /// as a packet is acknowledged (or the peer goes), and a count back at ours means done.
  struct Sent {
    std::deque<_ENetPacket*> packets;
    size_t bytes = 0;
  };
  /// Lets go of the packets ENet is done with, counting down what the peer holds.
  static void Release(Sent& sent);
  void ReleaseRetired();
  /// Keeps the part of the peer table ENet walks near the slots in use.
  void SizePeerTable();
  /// One connected peer, and what was sent to it.
  struct Link {
    _ENetPeer* peer = nullptr;
    Sent sent;
  };
  /// The peer is gone: its packets are let go as ENet finishes with them.
  void Retire(std::unordered_map<PeerId, Link>::iterator it);

  EnetServerTransport(_ENetHost* host, uint16_t port) : host_(host), port_(port) {}

  _ENetHost* host_;
  uint16_t port_;
  PeerId nextPeer_ = 1;
  size_t capacity_ = 0;  ///< peer slots ENet allocated
  double lastShrink_ = 0;
  /// Mutable: asking what a peer holds lets go of what ENet is done with.
  mutable std::unordered_map<PeerId, Link> peers_;
  std::vector<Sent> retired_;
};

}  // namespace hollow::net

#pragma once
// The server end over UDP with ENet: channel 0 reliable and ordered, channel 1
// unreliable and sequenced.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/PeerSlots.h"
#include "platform/net/Transport.h"

struct _ENetEvent;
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
  /// The socket's receive buffer; 0 keeps ENet's. What arrives while the server is busy
  /// sending waits there, as the answers of every peer do when a send interval lets
  /// what it held go at once; without one, a larger buffer only makes an overloaded
  /// server answer later. The system may give less (its own limit).
  size_t receiveBufferBytes = 0;
  /// Milliseconds without a single datagram from a peer after which it counts as gone.
  /// A game that is alive sends several a second (its own pings, its answers to the
  /// server's, its streams), however lossy its link; one killed sends none, and the room
  /// it hosted moves on only once this is over. ENet's own timeout, which waits on one
  /// unanswered message at a time, would drop a live peer on a lossy link long before
  /// it could be this short. A game whose frame takes longer than this is let go too.
  uint32_t deadPeerMs = 1500;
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
  /// One packet shared by the peers, on either channel.
  void SendToEach(std::span<const PeerId> peers, Channel channel,
                  std::span<const uint8_t> bytes) override;
  void Disconnect(PeerId peer) override;
  void Flush() override;
  double NowSeconds() const override;
  /// Bytes of reliable messages the peer has not acknowledged: queued in ENet, or sent
  /// and still in flight. Unreliable ones are let go once sent and are not counted.
  size_t QueuedBytes(PeerId peer) const override;

 private:
  /// Hands one ENet event on.
  void Deliver(_ENetEvent& ev, TransportSink& sink);
  /// ENet's service, noting the peer of every datagram it reads.
  int Service(_ENetEvent& ev);
  /// A datagram came in; if from a connected peer, that peer is alive now.
  void Heard();
  /// Lets go of the peers silent for longer than deadPeerMs, each with a Disconnected.
  void DropSilent(TransportSink& sink);
  /// Something waits to be read on the socket.
  bool Readable() const;
  /// Keeps the part of the peer table ENet walks near the slots in use.
  void SizePeerTable();
  /// One connected peer, and what it held when last counted.
  struct Link {
    _ENetPeer* peer = nullptr;
    size_t queued = 0;
    uint64_t countedAt = ~uint64_t{0};  ///< the run of ENet `queued` was counted in
    uint32_t heardAt = 0;               ///< ENet's clock (ms) at its last datagram
  };
  /// The connected peer of that id, or nullptr; asked for every recipient of a message.
  Link* Find(PeerId peer) const;
  /// The message went to ENet for the peer: what it holds grows by as much.
  void Queued(Link& link, Channel channel, size_t bytes);
  /// The peer is gone: ENet lets go of its packets as it finishes with them.
  void Retire(PeerId id);

  EnetServerTransport(_ENetHost* host, uint16_t port, uint32_t deadPeerMs);

  _ENetHost* host_;
  uint16_t port_;
  uint32_t deadPeerMs_;
  uint32_t lastSilenceCheck_ = 0;  ///< ENet's clock (ms)
  PeerId nextPeer_ = 1;
  size_t capacity_ = 0;  ///< peer slots ENet allocated
  double lastShrink_ = 0;
  /// Moves each time ENet runs (sends, receives acknowledgements): a count from an
  /// earlier run is stale, one from this run only grows with what is sent.
  uint64_t run_ = 0;
  /// Something was handed to ENet since its send pass last ran to the end.
  bool unflushed_ = false;
  /// The connected peers. Mutable: a stale count is brought up to date when asked for.
  mutable PeerSlots<Link> links_;
};

}  // namespace hollow::net

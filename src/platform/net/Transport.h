#pragma once
// What the room service and its clients need from a network: connections to
// peers, and whole messages over two channels. Transports move bytes only; the
// protocol above them is the same whichever carries it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hollow::net {

/// The service's id of one connected peer; never reused while a transport lives.
using PeerId = uint32_t;

enum class Channel : uint8_t {
  Reliable = 0,    ///< ordered and resent until acknowledged: operations, calls, events
  Unreliable = 1,  ///< sequenced, may be lost, late packets dropped: serialization streams
};

struct TransportEvent {
  enum class Type : uint8_t { Connected, Disconnected, Received };
  Type type = Type::Received;
  PeerId peer = 0;  ///< the peer on a server transport; 0 on a client transport
  Channel channel = Channel::Reliable;
  std::vector<uint8_t> bytes;  ///< one whole message for Received
  /// The peer's network address for Connected on a server transport; empty when the
  /// transport has none (a memory link, unless its client was given one).
  std::string address;
};

/// Takes a server transport's events one at a time, as they are read.
class TransportSink {
 public:
  virtual ~TransportSink() = default;
  /// A Received event's message is `bytes` (not `event.bytes`), valid during the call only.
  virtual void OnEvent(const TransportEvent& event, std::span<const uint8_t> bytes) = 0;
};

/// The server end: many peers.
class ServerTransport {
 public:
  virtual ~ServerTransport() = default;
  /// Appends what has arrived, in arrival order. When nothing is pending, waits up to
  /// `timeoutMs` milliseconds for something (transports on a simulated clock never wait).
  virtual void Poll(int timeoutMs, std::vector<TransportEvent>& out) = 0;
  /// As Poll, handing each event to `sink` as it is read; a transport may lend its own
  /// buffer for a message instead of copying it.
  virtual void PollEach(int timeoutMs, TransportSink& sink) {
    std::vector<TransportEvent> events;
    Poll(timeoutMs, events);
    for (const TransportEvent& e : events) sink.OnEvent(e, e.bytes);
  }
  /// Queues one message for `peer`; ignored for a peer that is gone.
  virtual void Send(PeerId peer, Channel channel, std::span<const uint8_t> bytes) = 0;
  /// Queues the same message for each of `peers`; a transport may share one copy.
  virtual void SendToEach(std::span<const PeerId> peers, Channel channel,
                          std::span<const uint8_t> bytes) {
    for (PeerId peer : peers) Send(peer, channel, bytes);
  }
  /// Ends the connection once what was queued for the peer has gone out. The peer's
  /// later messages are not reported.
  virtual void Disconnect(PeerId peer) = 0;
  /// Puts everything queued on the wire now.
  virtual void Flush() = 0;
  /// The transport's clock in seconds; only differences are meaningful.
  virtual double NowSeconds() const = 0;
  /// Bytes sent to `peer` that it has not received (or acknowledged) yet.
  virtual size_t QueuedBytes(PeerId) const { return 0; }
};

/// The client end: one connection to a server.
class ClientTransport {
 public:
  virtual ~ClientTransport() = default;
  /// Starts connecting; a Connected or a Disconnected event follows. False when the
  /// attempt could not even start (bad address, no socket).
  virtual bool Open() = 0;
  /// Ends the connection at once, after flushing; no event follows. Open may be called again.
  virtual void Close() = 0;
  /// As ServerTransport::Poll; events carry peer 0.
  virtual void Poll(int timeoutMs, std::vector<TransportEvent>& out) = 0;
  /// Queues one message to the server; ignored while not connected.
  virtual void Send(Channel channel, std::span<const uint8_t> bytes) = 0;
  virtual void Flush() = 0;
  virtual double NowSeconds() const = 0;
};

}  // namespace hollow::net

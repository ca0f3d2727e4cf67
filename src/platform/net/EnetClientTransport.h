#pragma once
// The client end over UDP with ENet, matching EnetServerTransport's channels.

#include <cstdint>
#include <string>
#include <utility>

#include "platform/net/Transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace hollow::net {

class EnetClientTransport final : public ClientTransport {
 public:
  /// A server heard from not at all for this long counts as gone, and so does one that
  /// has not answered a connection attempt by then.
  static constexpr uint32_t kDefaultTimeoutMs = 3000;
  /// ENet's own timeout, a backstop: it counts from an unacknowledged send, checks only
  /// when it resends and its resends back off to seconds apart.
  static constexpr uint32_t kBackstopTimeoutMs = 10000;

  /// `host` is a name or an address; nothing happens before Open().
  /// `timeoutMs`: a server silent for this long counts as gone (1000..30000 sensible).
  EnetClientTransport(std::string host, uint16_t port, uint32_t timeoutMs = kDefaultTimeoutMs);
  ~EnetClientTransport() override;
  EnetClientTransport(const EnetClientTransport&) = delete;
  EnetClientTransport& operator=(const EnetClientTransport&) = delete;

  /// The local address to send from (e.g. "127.0.0.2" for a second client on one
  /// machine); empty, the default, lets the system choose. Takes effect at Open().
  void BindTo(std::string localAddress) { localAddress_ = std::move(localAddress); }

  bool Open() override;
  /// Says goodbye, waiting at most 100 ms for the server's acknowledgement.
  void Close() override;
  void Poll(int timeoutMs, std::vector<TransportEvent>& out) override;
  void Send(Channel channel, std::span<const uint8_t> bytes) override;
  void Flush() override;
  double NowSeconds() const override;

 private:
  void Release();
  /// True when the server has been silent past the timeout. Judged after every read, so
  /// a stalled frame whose packets waited in the socket is not taken for silence.
  bool Silent();

  std::string hostName_;
  uint16_t port_;
  uint32_t timeoutMs_;
  std::string localAddress_;
  _ENetHost* host_ = nullptr;
  _ENetPeer* peer_ = nullptr;
  bool connected_ = false;
  uint32_t heardAt_ = 0;  // ENet's clock when the server was last heard
  uint32_t packetsSeen_ = 0;
  bool polled_ = false;  // an attempt counts from its first Poll, when ENet first sends it
};

}  // namespace hollow::net

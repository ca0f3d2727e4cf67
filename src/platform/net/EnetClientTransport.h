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
  /// `host` is a name or an address; nothing happens before Open().
  /// `timeoutMs`: a server silent for about this long counts as gone (3000..30000 sensible).
  EnetClientTransport(std::string host, uint16_t port, uint32_t timeoutMs = 10000);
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

  std::string hostName_;
  uint16_t port_;
  uint32_t timeoutMs_;
  std::string localAddress_;
  _ENetHost* host_ = nullptr;
  _ENetPeer* peer_ = nullptr;
  bool connected_ = false;
};

}  // namespace hollow::net

#pragma once
// A client transport with a private room service inside: offline play. Everything the
// client sends is handled during the send, and the answers are there at the next Poll,
// so room operations complete at once. Each Open starts a fresh service.

#include <deque>
#include <memory>

#include "platform/net/RoomService.h"
#include "platform/net/Transport.h"

namespace hollow::net {

class LocalTransport final : public ClientTransport {
 public:
  /// The default service accepts every game version.
  explicit LocalTransport(ServiceConfig config = DefaultConfig());
  ~LocalTransport() override;

  bool Open() override;
  void Close() override;
  void Poll(int timeoutMs, std::vector<TransportEvent>& out) override;
  void Send(Channel channel, std::span<const uint8_t> bytes) override;
  void Flush() override {}
  double NowSeconds() const override;

  /// The private service while open; nullptr otherwise.
  RoomService* service() { return service_.get(); }

  static ServiceConfig DefaultConfig();

 private:
  class Output;

  ServiceConfig config_;
  std::unique_ptr<Output> output_;
  std::unique_ptr<RoomService> service_;
  std::deque<TransportEvent> inbox_;
};

}  // namespace hollow::net

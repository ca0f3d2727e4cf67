#pragma once
// Client ends over a MemoryHub that a test can cut, as a dead network would: the client
// hears its link end, the service sees the peer go. While `down`, an attempt to connect
// ends as one to a server that never answers.

#include <memory>
#include <span>
#include <vector>

#include "platform/net/MemoryHub.h"
#include "platform/net/Transport.h"

namespace hollow::sim {

class CuttableLinks {
 public:
  class Link;

  explicit CuttableLinks(net::MemoryHub& hub) : hub_(hub) {}
  /// A transport factory for NetClient::SetTransportFactory.
  std::unique_ptr<net::ClientTransport> New();
  /// Cuts the link now in use; false when there is none.
  bool Cut();

  bool down = false;

 private:
  net::MemoryHub& hub_;
  Link* live_ = nullptr;
};

class CuttableLinks::Link final : public net::ClientTransport {
 public:
  explicit Link(CuttableLinks& links) : links_(links), inner_(links.hub_.NewClient()) {}
  ~Link() override {
    if (links_.live_ == this) links_.live_ = nullptr;
  }
  void Cut() {
    inner_->Close();
    cut_ = true;
  }
  bool Open() override {
    cut_ = links_.down;
    if (!cut_) links_.live_ = this;
    return cut_ || inner_->Open();
  }
  void Close() override {
    if (!cut_) inner_->Close();
  }
  void Poll(int timeoutMs, std::vector<net::TransportEvent>& out) override {
    if (cut_) {
      if (!reported_)
        out.push_back(net::TransportEvent{net::TransportEvent::Type::Disconnected, 0, {}, {}});
      reported_ = true;
      return;
    }
    inner_->Poll(timeoutMs, out);
  }
  void Send(net::Channel channel, std::span<const uint8_t> bytes) override {
    if (!cut_) inner_->Send(channel, bytes);
  }
  void Flush() override {
    if (!cut_) inner_->Flush();
  }
  double NowSeconds() const override { return inner_->NowSeconds(); }

 private:
  CuttableLinks& links_;
  std::unique_ptr<net::ClientTransport> inner_;
  bool cut_ = false;
  bool reported_ = false;
};

inline std::unique_ptr<net::ClientTransport> CuttableLinks::New() {
  return std::make_unique<Link>(*this);
}

inline bool CuttableLinks::Cut() {
  if (!live_) return false;
  live_->Cut();
  return true;
}

}  // namespace hollow::sim

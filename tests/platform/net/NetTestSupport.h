#pragma once
// A room service and its clients on the memory transport, one shared clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/net/MemoryHub.h"
#include "platform/net/Protocol.h"
#include "platform/net/RoomConnection.h"
#include "platform/net/ServiceHost.h"

namespace hollow::net::test {

inline ServiceConfig TestConfig() {
  ServiceConfig c;
  c.limits.lobbyUpdateInterval = 0;
  return c;
}

/// One message the service sent, as the hub saw it.
struct SentFrame {
  PeerId peer;
  std::vector<uint8_t> bytes;
};

/// A client that speaks raw bytes, for what a RoomConnection would never send.
class RawClient {
 public:
  explicit RawClient(MemoryHub& hub, std::string address = {})
      : transport_(hub.NewClient(std::move(address))) {
    transport_->Open();
  }

  void Send(std::span<const uint8_t> bytes, Channel channel = Channel::Reliable) {
    transport_->Send(channel, bytes);
  }
  template <WireRecord M>
  void Send(const M& message) {
    std::vector<uint8_t> frame;
    std::string error;
    ASSERT_TRUE(Encode(message, frame, error)) << error;
    Send(frame, ChannelFor(M::kKind));
  }
  /// Reads what arrived; messages are decoded into `received`.
  void Poll() {
    if (!reading) return;
    std::vector<TransportEvent> events;
    transport_->Poll(0, events);
    for (auto& e : events) {
      if (e.type == TransportEvent::Type::Connected) connected = true;
      if (e.type == TransportEvent::Type::Disconnected) disconnected = true;
      if (e.type != TransportEvent::Type::Received) continue;
      Decoded d = Decode(e.bytes);
      if (d.ok()) received.push_back(std::move(d.message));
    }
  }
  template <class M>
  std::vector<M> Got() const {
    std::vector<M> out;
    for (const auto& m : received)
      if (auto* p = std::get_if<M>(&m)) out.push_back(*p);
    return out;
  }

  bool reading = true;  ///< false: a client that never reads what it is sent
  bool connected = false;
  bool disconnected = false;
  std::vector<Message> received;

 private:
  std::unique_ptr<ClientTransport> transport_;
};

class Cluster {
 public:
  explicit Cluster(ServiceConfig config = TestConfig(), MemoryLinkOptions link = {}) : hub(link) {
    hub.SetTap([this](PeerId peer, bool toServer, Channel, std::span<const uint8_t> bytes) {
      if (!toServer) sent.push_back(SentFrame{peer, {bytes.begin(), bytes.end()}});
    });
    host = std::make_unique<ServiceHost>(hub.Listen(), std::move(config), &log);
  }

  RoomService& service() { return host->service(); }

  /// A new, unconnected client coming from `address`; its index is its place in `clients`.
  RoomConnection& Add(std::string address = {}) {
    clients.push_back(std::make_unique<RoomConnection>(hub.NewClient(std::move(address))));
    events.emplace_back();
    return *clients.back();
  }
  RawClient& AddRaw(std::string address = {}) {
    raws.push_back(std::make_unique<RawClient>(hub, std::move(address)));
    return *raws.back();
  }

  /// Runs service and clients, `dt` seconds a step, until nothing is in flight.
  void Settle(double dt = 0.01, int maxSteps = 1000) {
    for (int step = 0; step < maxSteps; ++step) {
      for (auto& c : clients) c->Flush();
      host->Pump(0);
      hub.Advance(dt);
      host->Pump(0);
      PollClients();
      if (hub.inFlight() == 0) {
        for (auto& c : clients) c->Flush();
        if (hub.inFlight() == 0) return;
      }
    }
    ADD_FAILURE() << "the cluster did not settle";
  }
  void PollClients() {
    for (size_t i = 0; i < clients.size(); ++i) {
      clients[i]->Poll(0);
      NetEvent e;
      while (clients[i]->NextEvent(e)) events[i].push_back(std::move(e));
    }
    for (auto& r : raws) r->Poll();
  }

  /// Connects a new client and settles; it is at the lobby level afterwards.
  RoomConnection& Connected(const std::string& nickname, const std::string& version = "1.0",
                            std::string address = {}) {
    RoomConnection& c = Add(std::move(address));
    EXPECT_TRUE(c.Connect(version, nickname));
    Settle();
    return c;
  }
  /// Connects a new client and creates `room`.
  RoomConnection& Creator(const std::string& nickname, const std::string& room,
                          RoomOptions options = {}) {
    RoomConnection& c = Connected(nickname);
    EXPECT_TRUE(c.CreateRoom(room, std::move(options)));
    Settle();
    EXPECT_TRUE(c.inRoom()) << nickname << " did not get into " << room;
    return c;
  }
  /// Connects a new client and joins `room`.
  RoomConnection& Joiner(const std::string& nickname, const std::string& room,
                         const std::string& password = {}) {
    RoomConnection& c = Connected(nickname);
    EXPECT_TRUE(c.JoinRoom(room, password));
    Settle();
    EXPECT_TRUE(c.inRoom()) << nickname << " did not get into " << room;
    return c;
  }
  /// Connects a raw client with hello and joins `room`.
  RawClient& RawJoiner(const std::string& nickname, const std::string& room,
                       std::string address = {}) {
    RawClient& r = AddRaw(std::move(address));
    Settle();
    r.Send(msg::Hello{"1.0", nickname});
    r.Send(msg::JoinRoom{room, "", {}});
    Settle();
    EXPECT_EQ(r.Got<msg::Joined>().size(), 1u) << nickname << " did not get into " << room;
    return r;
  }

  size_t IndexOf(const RoomConnection& c) const {
    for (size_t i = 0; i < clients.size(); ++i)
      if (clients[i].get() == &c) return i;
    ADD_FAILURE() << "not a client of this cluster";
    return 0;
  }
  /// The events of type E that `c` got so far.
  template <class E>
  std::vector<E> Events(const RoomConnection& c) const {
    std::vector<E> out;
    for (const auto& e : events[IndexOf(c)])
      if (auto* p = std::get_if<E>(&e)) out.push_back(*p);
    return out;
  }
  std::vector<NetEvent>& EventsOf(const RoomConnection& c) { return events[IndexOf(c)]; }
  void ClearEvents() {
    for (auto& e : events) e.clear();
    for (auto& r : raws) r->received.clear();
  }

  MemoryHub hub;
  Log log;
  std::unique_ptr<ServiceHost> host;
  std::vector<std::unique_ptr<RoomConnection>> clients;
  std::vector<std::vector<NetEvent>> events;
  std::vector<std::unique_ptr<RawClient>> raws;
  std::vector<SentFrame> sent;
};

/// The methods of the remote calls in `events`, in order.
inline std::vector<std::string> Methods(const std::vector<RpcReceivedEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e.method);
  return out;
}

}  // namespace hollow::net::test

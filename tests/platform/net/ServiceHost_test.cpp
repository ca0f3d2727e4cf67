// The host's send interval: answers wait for it, and go together.

#include <gtest/gtest.h>

#include "NetTestSupport.h"
#include "platform/net/ServiceHost.h"

namespace hollow::net {
namespace {

using test::Cluster;
using test::RawClient;

ServiceConfig WithInterval(double seconds) {
  ServiceConfig c = test::TestConfig();
  c.limits.sendInterval = seconds;
  return c;
}

/// Pumps the host over `seconds` of the hub's clock, a millisecond a step.
void RunFor(Cluster& c, double seconds) {
  // The added 0.5 rounds to the nearest millisecond; the cast alone would lose a step when the
  // product lands just below a whole number. 0.02 gives 20 steps.
  for (int i = 0; i < static_cast<int>(seconds * 1000 + 0.5); ++i) {
    c.host->Pump(0);
    c.hub.Advance(0.001);
  }
  // The loop ends on a clock advance, so one more pump lets the host act at the final time before
  // the clients read what it sent.
  c.host->Pump(0);
  c.PollClients();
}

TEST(ServiceHost, AnswersWaitForTheSendIntervalAndThenGoTogether) {
  struct Case {
    double interval;
    double before;  ///< seconds after which nothing has been sent yet
  };
  for (Case k : {Case{0.02, 0.01}, Case{0.05, 0.04}}) {
    SCOPED_TRACE(k.interval);
    Cluster c(WithInterval(k.interval));
    RawClient& raw = c.AddRaw();
    // Two full intervals flush whatever the connection itself caused, so that after the clear
    // `sent` counts the answers to the two messages below and nothing else.
    RunFor(c, 2 * k.interval);
    c.sent.clear();
    raw.Send(msg::Hello{"1.0", "Ayla"});
    raw.Send(msg::Ping{7, 99});
    RunFor(c, k.before);
    EXPECT_TRUE(c.sent.empty());
    EXPECT_TRUE(raw.Got<msg::Pong>().empty());
    // This brings the total wait to before + interval: 0.03 s against an interval of 0.02, and
    // 0.09 s against 0.05.
    RunFor(c, k.interval);
    // Going together means at the same time, not merged: Welcome and Pong still count as two
    // sends.
    EXPECT_EQ(c.sent.size(), 2u);
    ASSERT_EQ(raw.Got<msg::Welcome>().size(), 1u);
    ASSERT_EQ(raw.Got<msg::Pong>().size(), 1u);
    EXPECT_EQ(raw.Got<msg::Pong>()[0].token, 7u);
  }
}

TEST(ServiceHost, WithoutAnIntervalAnswersGoInTheSamePump) {
  Cluster c(WithInterval(0));
  RawClient& raw = c.AddRaw();
  RunFor(c, 0.01);
  raw.Send(msg::Hello{"1.0", "Ayla"});
  raw.Send(msg::Ping{7, 99});
  c.hub.Advance(0.001);
  // A single pump must both read the two messages and send their answers. RunFor would pump
  // several times and hide an answer that came one pump late.
  c.host->Pump(0);
  EXPECT_EQ(c.sent.size(), 2u);
}

TEST(ServiceHost, AKickedPeerHearsWhyEvenWhileAnswersAreHeld) {
  Cluster c(WithInterval(0.05));
  RawClient& raw = c.AddRaw();
  RunFor(c, 0.1);
  // Another protocol's hello: let go at once.
  const uint8_t other[] = {0xff, 0x00, 0x13};
  raw.Send(other);
  // 10 ms is a fifth of the send interval, so the goodbye must get out ahead of the time at which
  // held answers would go.
  RunFor(c, 0.01);
  auto bye = raw.Got<msg::Disconnecting>();
  ASSERT_EQ(bye.size(), 1u);
  EXPECT_EQ(bye[0].cause, DisconnectCause::ProtocolVersionMismatch);
  EXPECT_EQ(c.service().peerCount(), 0u);
}

/// A transport that hands the host what the test puts in `inbox` and keeps each send as
/// it was asked for: the hub would split a shared send into one per peer.
class ScriptedTransport final : public ServerTransport {
 public:
  struct Sent {
    std::vector<PeerId> peers;
    std::vector<uint8_t> bytes;
  };
  // Shared by the test, which fills `inbox` and reads `sent`, and the transport, which holds a
  // reference. The host owns the transport, so a Script must be declared before its host in order
  // to outlive it.
  struct Script {
    std::vector<TransportEvent> inbox;
    std::vector<Sent> sent;
    double now = 1;
  };
  explicit ScriptedTransport(Script& script) : script_(script) {}

  void Poll(int, std::vector<TransportEvent>& out) override {
    // Events are moved out and the inbox cleared, so each one reaches the host once.
    for (auto& e : script_.inbox) out.push_back(std::move(e));
    script_.inbox.clear();
  }
  void Send(PeerId peer, Channel channel, std::span<const uint8_t> bytes) override {
    // A single peer goes as a span of one, so both kinds of send land in one list in the order of
    // the calls.
    SendToEach(std::span<const PeerId>(&peer, 1), channel, bytes);
  }
  void SendToEach(std::span<const PeerId> peers, Channel, std::span<const uint8_t> bytes) override {
    // Both spans are copied because they may not outlive the call; the one built in Send points at
    // a parameter.
    script_.sent.push_back(Sent{{peers.begin(), peers.end()}, {bytes.begin(), bytes.end()}});
  }
  void Disconnect(PeerId) override {}
  void Flush() override {}
  double NowSeconds() const override { return script_.now; }

 private:
  Script& script_;
};

TEST(ServiceHost, AHeldRoomMessageGoesAsOneSendToItsRecipientsInTheOrderHeld) {
  ScriptedTransport::Script script;
  ServiceHost host(std::make_unique<ScriptedTransport>(script), WithInterval(0.02));
  // Encodes a message and queues it as if `peer` had sent it; the host sees it at the next pump. A
  // failed ASSERT in here leaves the lambda, not the test.
  auto say = [&](PeerId peer, const auto& message) {
    TransportEvent e;
    e.peer = peer;
    e.channel = ChannelFor(std::decay_t<decltype(message)>::kKind);
    std::string error;
    ASSERT_TRUE(Encode(message, e.bytes, error)) << error;
    script.inbox.push_back(std::move(e));
  };
  auto pumpFor = [&](double seconds) {
    for (double end = script.now + seconds; script.now < end; script.now += 0.001) host.Pump(0);
  };
  for (PeerId p : {1, 2, 3}) {
    // The connection is queued ahead of the Hello, so the host knows the peer when its first
    // message arrives.
    script.inbox.push_back(TransportEvent{TransportEvent::Type::Connected, p, {}, {}, {}});
    say(p, msg::Hello{"1.0", "p" + std::to_string(p)});
  }
  // All of this waits in one inbox, so the order of the calls decides that the room exists before
  // the two joins are handled.
  say(1, msg::CreateRoom{"r", {}, {}});
  say(2, msg::JoinRoom{"r", "", {}});
  say(3, msg::JoinRoom{"r", "", {}});
  pumpFor(0.1);
  ASSERT_EQ(host.service().peerCount(), 3u);
  script.sent.clear();

  // Sender n uses the view id n * kViewIdsPerActor + 1, so the two callers speak for different
  // views.
  say(1, msg::Rpc{kViewIdsPerActor + 1, "StopCinematic", {}, RpcTarget::All});
  say(2, msg::Rpc{2 * kViewIdsPerActor + 1, "Interact", {}, RpcTarget::All});
  say(1, msg::Serialize{kViewIdsPerActor + 1, {Value(int32_t{4})}});
  host.Pump(0);
  // The pump has taken all three messages from the inbox, and their results are still held.
  EXPECT_TRUE(script.sent.empty());
  pumpFor(0.03);
  // Three messages give three sends; one send per recipient would make six.
  ASSERT_EQ(script.sent.size(), 3u);
  auto kindOf = [](const ScriptedTransport::Sent& s) {
    Decoded d = Decode(s.bytes);
    // A failed decode is reported as Hello, a kind no check below expects, so it fails the
    // comparison and `message` is not read.
    return d.ok() ? KindOf(d.message) : MessageKind::Hello;
  };
  // The target is All, yet the caller is not among the recipients: peer 1's call goes to 2 and 3.
  EXPECT_EQ(script.sent[0].peers, (std::vector<PeerId>{2, 3}));
  EXPECT_EQ(kindOf(script.sent[0]), MessageKind::RpcEvent);
  EXPECT_EQ(script.sent[1].peers, (std::vector<PeerId>{1, 3}));
  EXPECT_EQ(kindOf(script.sent[1]), MessageKind::RpcEvent);
  // Both are RpcEvents, so differing bytes show that two calls went out and not one call twice.
  EXPECT_NE(script.sent[0].bytes, script.sent[1].bytes);
  EXPECT_EQ(script.sent[2].peers, (std::vector<PeerId>{2, 3}));
  EXPECT_EQ(kindOf(script.sent[2]), MessageKind::SerializeEvent);
}

}  // namespace
}  // namespace hollow::net

/*
 * Checks the in-memory link that joins test clients to a server: its delay, its seeded loss, and
 * how a connection begins and ends. Link opens one client against one server and drains both
 * opening events, so a test starts with empty queues and a known peer id. After that a test sends
 * on one side, moves the hub's clock if delay matters, and polls the other side.
 */
#include "platform/net/MemoryHub.h"

#include <gtest/gtest.h>

#include <memory>

namespace hollow::net {
namespace {

// Three little-endian bytes hold numbers below 2^24: 999 becomes E7 03 00, and Number turns it
// back.
std::vector<uint8_t> Bytes(uint32_t n) {
  return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16)};
}
uint32_t Number(const std::vector<uint8_t>& b) {
  return b[0] | b[1] << 8 | b[2] << 16;
}

struct Link {
  explicit Link(MemoryLinkOptions options) : hub(options) {
    server = hub.Listen();
    client = hub.NewClient();
    client->Open();
    // One second outlasts the 0.1 s latency used below, so both ends have their event by the time
    // they are polled.
    hub.Advance(1);
    std::vector<TransportEvent> e;
    // Both polls append to the same vector; the server goes first, so entry 0 is its event and
    // carries the peer id.
    server->Poll(0, e);
    client->Poll(0, e);
    EXPECT_EQ(e.size(), 2u);
    peer = e.at(0).peer;
  }
  std::vector<TransportEvent> ToServer() {
    std::vector<TransportEvent> e;
    server->Poll(0, e);
    return e;
  }
  std::vector<TransportEvent> ToClient() {
    std::vector<TransportEvent> e;
    client->Poll(0, e);
    return e;
  }
  MemoryHub hub;
  std::unique_ptr<ServerTransport> server;
  std::unique_ptr<ClientTransport> client;
  PeerId peer = 0;
};

TEST(MemoryHub, LatencyDelaysEveryMessage) {
  MemoryLinkOptions options;
  options.latency = 0.1;
  Link l(options);
  l.client->Send(Channel::Reliable, Bytes(1));
  l.hub.Advance(0.09);
  EXPECT_TRUE(l.ToServer().empty());
  // 0.09 + 0.02 = 0.11 s, just past the latency.
  l.hub.Advance(0.02);
  auto got = l.ToServer();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].peer, l.peer);
  EXPECT_EQ(Number(got[0].bytes), 1u);
  EXPECT_EQ(l.hub.inFlight(), 0u);
}

/// Sends n reliable and n unreliable messages interleaved; returns what arrived unreliable.
std::vector<uint32_t> Lossy(uint32_t seed, int n, std::vector<uint32_t>* reliable = nullptr) {
  MemoryLinkOptions options;
  options.lossRate = 0.5;
  options.seed = seed;
  Link l(options);
  for (int i = 0; i < n; ++i) {
    l.server->Send(l.peer, Channel::Reliable, Bytes(i));
    l.server->Send(l.peer, Channel::Unreliable, Bytes(i));
  }
  std::vector<uint32_t> unreliable;
  for (auto& e : l.ToClient()) {
    if (e.channel == Channel::Unreliable)
      unreliable.push_back(Number(e.bytes));
    else if (reliable)
      reliable->push_back(Number(e.bytes));
  }
  // A reliable message that got dropped would also raise lost(), so equality here means the loss
  // fell on unreliable ones alone.
  EXPECT_EQ(l.hub.lost(), static_cast<size_t>(n) - unreliable.size());
  return unreliable;
}

TEST(MemoryHub, LossHitsOnlyUnreliableMessagesAndFollowsTheSeed) {
  std::vector<uint32_t> reliable;
  auto first = Lossy(7, 1000, &reliable);
  ASSERT_EQ(reliable.size(), 1000u);
  for (uint32_t i = 0; i < 1000; ++i) EXPECT_EQ(reliable[i], i);
  EXPECT_GT(first.size(), 400u);
  EXPECT_LT(first.size(), 600u);
  EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
  EXPECT_EQ(Lossy(7, 1000), first);
  EXPECT_NE(Lossy(8, 1000), first);
}

TEST(MemoryHub, EitherSideEndsTheLink) {
  Link l({});
  l.server->Disconnect(l.peer);
  // Sent before the client has polled the disconnect, so this message must vanish as well.
  l.client->Send(Channel::Reliable, Bytes(5));
  auto end = l.ToClient();
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].type, TransportEvent::Type::Disconnected);
  EXPECT_TRUE(l.ToServer().empty()) << "nothing after the server's disconnect is reported";

  ASSERT_TRUE(l.client->Open());
  l.hub.Advance(0.01);
  auto opened = l.ToServer();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].peer, l.peer) << "a new connection gets a new peer id";
  l.ToClient();
  l.client->Close();
  auto closed = l.ToServer();
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].type, TransportEvent::Type::Disconnected);
  EXPECT_EQ(l.hub.inFlight(), 0u);
}

TEST(MemoryHub, OpeningWithNoServerEndsAtOnce) {
  MemoryHub hub;
  auto client = hub.NewClient();
  ASSERT_TRUE(client->Open());
  std::vector<TransportEvent> e;
  // The clock has not moved: Open reports success, and the failure arrives as an event in the very
  // next Poll.
  client->Poll(0, e);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].type, TransportEvent::Type::Disconnected);
}

}  // namespace
}  // namespace hollow::net

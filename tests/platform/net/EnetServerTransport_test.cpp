// The ENet server end on loopback: its peer table follows the connections.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/net/EnetClientTransport.h"
#include "platform/net/EnetServerTransport.h"

namespace hollow::net {
namespace {

// Connects six hundred clients to one server from a single loop, sends three bytes to the last
// peer and has the client that hears them send them back. It ends with the server disconnecting
// its peers and the loop waiting until the clients have noticed.
TEST(EnetServerTransport, ManyMoreConnectionsThanItsFirstTableAllGetInAndCanTalk) {
  // ENet walks only part of its table at first; the part grows as it fills.
  EnetServerOptions options;
  options.host = "127.0.0.1";
  options.maxPeers = 1000;
  // Six hundred ends pumped by one loop on a busy machine may each wait seconds for
  // their turn: neither end is to give the other up meanwhile.
  constexpr uint32_t kPatienceMs = 20000;
  options.deadPeerMs = kPatienceMs;
  std::string error;
  auto server = EnetServerTransport::Listen(options, error);
  ASSERT_TRUE(server) << error;

  constexpr int kClients = 600;
  std::vector<std::unique_ptr<EnetClientTransport>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(
        std::make_unique<EnetClientTransport>("127.0.0.1", server->port(), kPatienceMs));
    ASSERT_TRUE(clients.back()->Open());
  }
  // Both ends are counted, because one can report a connection rounds before the other:
  // `connected` takes the ids the server reports, clientsUp adds one per Connected event at a
  // client. The loop runs until both reach 600 or eight seconds have passed.
  std::vector<PeerId> connected;
  std::vector<TransportEvent> events;
  int clientsUp = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  while ((clientsUp < kClients || connected.size() < kClients) &&
         std::chrono::steady_clock::now() < deadline) {
    events.clear();
    server->Poll(1, events);
    for (auto& e : events)
      if (e.type == TransportEvent::Type::Connected) connected.push_back(e.peer);
    server->Flush();
    for (auto& c : clients) {
      events.clear();
      // Polled with 0 so that a round does not wait on 600 clients in turn; the server's Poll(1)
      // is the one short wait of the loop.
      c->Poll(0, events);
      for (auto& e : events) clientsUp += e.type == TransportEvent::Type::Connected;
    }
  }
  // An ASSERT rather than an EXPECT: connected.back() below needs a list that is not empty.
  ASSERT_EQ(connected.size(), static_cast<size_t>(kClients));
  ASSERT_EQ(clientsUp, kClients);

  // The last one in is reachable both ways.
  const uint8_t hi[] = {1, 2, 3};
  server->Send(connected.back(), Channel::Reliable, hi);
  server->Flush();
  bool heard = false, answered = false;
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!(heard && answered) && std::chrono::steady_clock::now() < deadline) {
    events.clear();
    server->Poll(1, events);
    for (auto& e : events) answered |= e.type == TransportEvent::Type::Received;
    // Nothing here tells which client holds the last peer id, so the whole list is polled and
    // whichever client receives the message echoes it.
    for (auto& c : clients) {
      events.clear();
      c->Poll(0, events);
      for (auto& e : events) {
        if (e.type != TransportEvent::Type::Received) continue;
        heard = true;
        c->Send(Channel::Reliable, e.bytes);
        // Flushed at once, so that the echo is on its way before the server polls in the next
        // round.
        c->Flush();
      }
    }
  }
  EXPECT_TRUE(heard);
  EXPECT_TRUE(answered);

  // The server lets them all go, so that no client waits on closing.
  for (PeerId peer : connected) server->Disconnect(peer);
  server->Flush();
  int clientsDown = 0;
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (clientsDown < kClients && std::chrono::steady_clock::now() < deadline) {
    events.clear();
    server->Poll(1, events);
    for (auto& c : clients) {
      events.clear();
      c->Poll(0, events);
      // Adds one for a Disconnected event and nothing for other types, so the sum reaches 600 when
      // the clients have heard the server's goodbye.
      for (auto& e : events) clientsDown += e.type == TransportEvent::Type::Disconnected;
    }
  }
  EXPECT_EQ(clientsDown, kClients);
}

// Four clients connect, and SendToEach sends two messages to three of them, one per channel. What
// arrives is kept per client in `got`, then checked for channel and bytes; one client has to end
// up with nothing.
TEST(EnetServerTransport, OneMessageToSeveralPeersReachesEachOfThemOnItsChannel) {
  EnetServerOptions options;
  options.host = "127.0.0.1";
  std::string error;
  auto server = EnetServerTransport::Listen(options, error);
  ASSERT_TRUE(server) << error;
  std::vector<std::unique_ptr<EnetClientTransport>> clients;
  for (int i = 0; i < 4; ++i) {
    clients.push_back(std::make_unique<EnetClientTransport>("127.0.0.1", server->port()));
    ASSERT_TRUE(clients.back()->Open());
  }
  std::vector<PeerId> peers;
  std::vector<TransportEvent> events;
  std::vector<std::vector<TransportEvent>> got(clients.size());
  // Runs server and clients until done() holds or the time is up. It fills `peers` and `got` on
  // the way, and those are what the done() conditions look at.
  auto pump = [&](double seconds, auto done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      events.clear();
      server->Poll(1, events);
      for (auto& e : events)
        if (e.type == TransportEvent::Type::Connected) peers.push_back(e.peer);
      server->Flush();
      for (size_t i = 0; i < clients.size(); ++i) {
        events.clear();
        clients[i]->Poll(0, events);
        for (auto& e : events)
          if (e.type == TransportEvent::Type::Received) got[i].push_back(std::move(e));
      }
    }
  };
  pump(3, [&] { return peers.size() == clients.size(); });
  ASSERT_EQ(peers.size(), clients.size());

  // Three of the four, both channels; a peer that is gone is skipped.
  const uint8_t stream[] = {7, 7, 7};
  const uint8_t call[] = {9};
  std::vector<PeerId> some(peers.begin(), peers.begin() + 3);
  // An id that is none of the connected peers. It is put into the list so that both sends have to
  // step over it.
  some.push_back(999);
  server->SendToEach(some, Channel::Unreliable, stream);
  server->SendToEach(some, Channel::Reliable, call);
  server->Flush();
  auto heard = [&](size_t i) { return got[i].size(); };
  // Ends early if the first three clients are the ones addressed. If the fourth is among them, the
  // condition stays false and the pump runs its full two seconds; the counting below works either
  // way.
  pump(2, [&] { return heard(0) == 2 && heard(1) == 2 && heard(2) == 2; });
  // Which client is which peer is ENet's business: count who heard what.
  int three = 0, none = 0;
  for (size_t i = 0; i < clients.size(); ++i) {
    if (got[i].empty()) {
      ++none;
      continue;
    }
    ASSERT_EQ(got[i].size(), 2u);
    // The two channels promise no order between them, so the messages are sorted by size: the one
    // byte of `call` comes first, the three bytes of `stream` second.
    std::sort(got[i].begin(), got[i].end(),
              [](const auto& a, const auto& b) { return a.bytes.size() < b.bytes.size(); });
    EXPECT_EQ(got[i][0].channel, Channel::Reliable);
    EXPECT_EQ(got[i][0].bytes, std::vector<uint8_t>(call, call + 1));
    EXPECT_EQ(got[i][1].channel, Channel::Unreliable);
    EXPECT_EQ(got[i][1].bytes, std::vector<uint8_t>(stream, stream + 3));
    ++three;
  }
  EXPECT_EQ(three, 3);
  EXPECT_EQ(none, 1);
  for (PeerId peer : peers) server->Disconnect(peer);
  server->Flush();
  // done() stays false, so this runs the full 0.3 seconds and lets the clients hear the disconnect
  // before they are destroyed.
  pump(0.3, [] { return false; });
}

// Checks QueuedBytes at each stage of a reliable message: queued, sent but not acknowledged,
// acknowledged, and after a disconnect. One client is left unpolled for a while, so that its bytes
// stay outstanding while the others' drain.
TEST(EnetServerTransport, WhatAPeerHoldsCountsUntilThatPeerAcknowledgesIt) {
  EnetServerOptions options;
  options.host = "127.0.0.1";
  std::string error;
  auto server = EnetServerTransport::Listen(options, error);
  ASSERT_TRUE(server) << error;
  std::vector<std::unique_ptr<EnetClientTransport>> clients;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(std::make_unique<EnetClientTransport>("127.0.0.1", server->port()));
    ASSERT_TRUE(clients.back()->Open());
  }
  std::vector<PeerId> peers;
  std::vector<TransportEvent> events;
  // Only the clients in `reading` take in what comes, and so acknowledge it.
  auto pump = [&](double seconds, std::vector<bool> reading, auto done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      events.clear();
      server->Poll(1, events);
      for (auto& e : events)
        if (e.type == TransportEvent::Type::Connected) peers.push_back(e.peer);
      server->Flush();
      for (size_t i = 0; i < clients.size(); ++i) {
        if (!reading[i]) continue;
        events.clear();
        clients[i]->Poll(0, events);
      }
    }
  };
  pump(3, {true, true, true}, [&] { return peers.size() == clients.size(); });
  ASSERT_EQ(peers.size(), clients.size());
  // Which client is which peer is ENet's business: find the one that is not reading.
  const std::vector<uint8_t> shared(100, 1), own(40, 2), stream(30, 3);
  // The first peer is owed 100 + 40 = 140 reliable bytes, the other two 100 each. The 30 bytes
  // sent unreliably must not show up in these sums.
  server->SendToEach(peers, Channel::Reliable, shared);
  server->Send(peers[0], Channel::Reliable, own);
  server->SendToEach(peers, Channel::Unreliable, stream);
  // Queued, then sent and in flight: counted the same, per peer, the stream not at all.
  EXPECT_EQ(server->QueuedBytes(peers[0]), 140u);
  EXPECT_EQ(server->QueuedBytes(peers[1]), 100u);
  // Flushing hands the data to the network but no acknowledgement has been polled yet, so the
  // counts must be the same after it as before.
  server->Flush();
  EXPECT_EQ(server->QueuedBytes(peers[0]), 140u);
  EXPECT_EQ(server->QueuedBytes(peers[2]), 100u);
  EXPECT_EQ(server->QueuedBytes(999), 0u);

  // Two clients read; the third does not, and only its count stays.
  std::vector<size_t> left(3);
  // Refreshes `left` and tells whether exactly two peers have nothing outstanding. `left` is
  // captured by reference, so the copy of the lambda given to pump fills the same vector.
  auto count = [&] {
    for (size_t i = 0; i < 3; ++i) left[i] = server->QueuedBytes(peers[i]);
    return std::count(left.begin(), left.end(), 0u) == 2;
  };
  pump(3, {true, true, false}, count);
  count();
  EXPECT_EQ(std::count(left.begin(), left.end(), 0u), 2);
  // Connection order decides what the unread client is owed: if it is peers[0], left[0] is still
  // 140 and that is the maximum; otherwise left[0] is 0 and the maximum is 100.
  EXPECT_EQ(*std::max_element(left.begin(), left.end()), left[0] > 0 ? 140u : 100u);
  // With the third client polled again its acknowledgements go out, and the last count falls to 0
  // as well.
  pump(3, {true, true, true}, [&] {
    count();
    return std::count(left.begin(), left.end(), 0u) == 3;
  });
  EXPECT_EQ(std::count(left.begin(), left.end(), 0u), 3);
  for (PeerId peer : peers) server->Disconnect(peer);
  server->Flush();
  EXPECT_EQ(server->QueuedBytes(peers[0]), 0u);
  pump(0.3, {true, true, true}, [] { return false; });
}

// Two clients connect and one of them is no longer polled. The time until the server reports it
// gone is measured against deadPeerMs, and the other client must still receive a message
// afterwards.
TEST(EnetServerTransport, APeerThatFallsSilentIsLetGoWithinItsDeadPeerTimeAndALiveOneStays) {
  // A game killed outright says no goodbye: the server finds out only by its silence.
  EnetServerOptions options;
  options.host = "127.0.0.1";
  std::string error;
  auto server = EnetServerTransport::Listen(options, error);
  ASSERT_TRUE(server) << error;
  EnetClientTransport dies("127.0.0.1", server->port()), lives("127.0.0.1", server->port());
  ASSERT_TRUE(dies.Open());
  ASSERT_TRUE(lives.Open());
  std::vector<TransportEvent> events;
  std::vector<PeerId> connected, gone;
  bool diesAnswers = true;
  // Polls the server and both clients until done() or the time limit, collecting the ids that come
  // and go. Once diesAnswers is false, `dies` is skipped: its transport still exists but sends no
  // acknowledgements or pings, which looks to the server like a killed process.
  auto pump = [&](auto done, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      events.clear();
      server->Poll(1, events);
      for (auto& e : events) {
        if (e.type == TransportEvent::Type::Connected) connected.push_back(e.peer);
        if (e.type == TransportEvent::Type::Disconnected) gone.push_back(e.peer);
      }
      server->Flush();
      for (EnetClientTransport* c : {&dies, &lives}) {
        if (c == &dies && !diesAnswers) continue;
        events.clear();
        c->Poll(0, events);
      }
    }
  };
  pump([&] { return connected.size() == 2; }, 3);
  ASSERT_EQ(connected.size(), 2u);
  diesAnswers = false;
  auto silent = std::chrono::steady_clock::now();
  pump([&] { return !gone.empty(); }, 5);
  // Taken before the extra pumps below, so that their time is not counted as part of the silence.
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - silent).count();
  ASSERT_EQ(gone.size(), 1u);
  RecordProperty("silent_to_gone_ms", static_cast<int>(seconds * 1000));
  // Whichever connected first, the silent one is the one let go.
  pump([] { return false; }, 0.3);
  EXPECT_EQ(gone.size(), 1u);
  // The lower bound catches a peer dropped too early, the upper one a late report. With a limit of
  // 2000 ms, for example, the peer would have to go between 2.0 and 2.2 seconds.
  EXPECT_GE(seconds, options.deadPeerMs / 1000.0);
  EXPECT_LT(seconds, options.deadPeerMs / 1000.0 + 0.2);
  // The one that answers all along stays, well past that time.
  pump([] { return false; }, 1.5);
  EXPECT_EQ(gone.size(), 1u);
  const uint8_t hi[] = {7};
  // Connection order is not fixed, so the surviving id is found by ruling out the one that went.
  PeerId live = connected[0] == gone[0] ? connected[1] : connected[0];
  server->Send(live, Channel::Reliable, hi);
  server->Flush();
  bool heard = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!heard && std::chrono::steady_clock::now() < deadline) {
    events.clear();
    server->Poll(1, events);
    events.clear();
    lives.Poll(0, events);
    // Only `lives` is polled here, so hearing the message also proves that the id let go belonged
    // to `dies`.
    for (auto& e : events) heard |= e.type == TransportEvent::Type::Received;
  }
  EXPECT_TRUE(heard);
}

// One client stays connected while four others come after it, the first three leaving again. If
// ids run 1 to 5, the last has 5 & 3 = 1, the same entry as id 1. Messages, byte counts and
// disconnects must still be told apart by the whole id.
TEST(EnetServerTransport, APeerThatOutlivesAWholeTableOfLaterIdsStaysReachable) {
  // Two peer slots: peers are found by the two low bits of their id, so the fifth id
  // takes the entry of the first, which is still connected.
  EnetServerOptions options;
  options.host = "127.0.0.1";
  options.maxPeers = 2;
  std::string error;
  auto server = EnetServerTransport::Listen(options, error);
  ASSERT_TRUE(server) << error;
  std::vector<TransportEvent> events;
  std::vector<PeerId> connected;
  std::vector<std::vector<uint8_t>> heard;  ///< by the client that stays
  // `other` may be null, when no second client needs polling.
  auto pump = [&](EnetClientTransport* other, auto done, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      events.clear();
      server->Poll(1, events);
      for (auto& e : events)
        if (e.type == TransportEvent::Type::Connected) connected.push_back(e.peer);
      server->Flush();
      if (other) {
        events.clear();
        other->Poll(0, events);
      }
    }
  };
  EnetClientTransport stays("127.0.0.1", server->port());
  ASSERT_TRUE(stays.Open());
  auto pumpBoth = [&](EnetClientTransport* other, auto done, double seconds = 3) {
    pump(
        other,
        [&] {
          // The staying client is polled from inside the done() check, so it goes on answering the
          // server throughout. Its events are read before done() runs, because a done() may clear
          // and refill the same `events` vector.
          events.clear();
          stays.Poll(0, events);
          for (auto& e : events)
            if (e.type == TransportEvent::Type::Received) heard.push_back(e.bytes);
          return done();
        },
        seconds);
  };
  pumpBoth(nullptr, [&] { return connected.size() == 1; });
  ASSERT_EQ(connected.size(), 1u);
  const PeerId first = connected[0];
  for (int i = 0; i < 4; ++i) {
    EnetClientTransport comes("127.0.0.1", server->port());
    ASSERT_TRUE(comes.Open());
    size_t before = connected.size();
    pumpBoth(&comes, [&] { return connected.size() > before; });
    ASSERT_EQ(connected.size(), before + 1);
    if (i < 3) {
      // With two slots and one held by `stays`, this client has to leave before the next can get
      // in; the 0.2 seconds below let the disconnect finish.
      server->Disconnect(connected.back());
      server->Flush();
      pumpBoth(
          &comes, [] { return false; }, 0.2);
      continue;
    }
    // The fifth id shares the first one's entry: both are reachable, each as itself.
    ASSERT_EQ(connected.back() & 3, first & 3);
    const uint8_t toFirst[] = {1}, toLast[] = {2, 2};
    server->Send(first, Channel::Reliable, toFirst);
    server->Send(connected.back(), Channel::Reliable, toLast);
    // The messages differ in length, one byte and two, so a count booked to the wrong peer would
    // show.
    EXPECT_EQ(server->QueuedBytes(first), 1u);
    EXPECT_EQ(server->QueuedBytes(connected.back()), 2u);
    server->Flush();
    std::vector<std::vector<uint8_t>> lastHeard;
    pumpBoth(nullptr, [&] {
      events.clear();
      comes.Poll(0, events);
      for (auto& e : events)
        if (e.type == TransportEvent::Type::Received) lastHeard.push_back(e.bytes);
      return !heard.empty() && !lastHeard.empty();
    });
    EXPECT_EQ(heard, (std::vector<std::vector<uint8_t>>{{1}}));
    EXPECT_EQ(lastHeard, (std::vector<std::vector<uint8_t>>{{2, 2}}));
    // Once the first has gone, its id reaches no one.
    server->Disconnect(first);
    // `first` was disconnected the line before, so this message must not be queued, nor land on
    // the peer that shares its entry.
    server->Send(first, Channel::Reliable, toFirst);
    EXPECT_EQ(server->QueuedBytes(first), 0u);
    // The pump stops without another server poll once both messages are in. When they arrive in
    // the same round, the acknowledgement for these two bytes has not been read yet, and dropping
    // `first` must not clear them.
    EXPECT_EQ(server->QueuedBytes(connected.back()), 2u);
    server->Disconnect(connected.back());
    server->Flush();
    pumpBoth(
        &comes, [] { return false; }, 0.2);
  }
}

}  // namespace
}  // namespace hollow::net

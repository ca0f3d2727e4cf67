// The ENet server end on loopback: its peer table follows the connections.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/net/EnetClientTransport.h"
#include "platform/net/EnetServerTransport.h"

namespace hollow::net {
namespace {

TEST(EnetServerTransport, ManyMoreConnectionsThanItsFirstTableAllGetInAndCanTalk) {
  // ENet walks only part of its table at first; the part grows as it fills.
  EnetServerOptions options;
  options.host = "127.0.0.1";
  options.maxPeers = 1000;
  std::string error;
  auto server = EnetServerTransport::Listen(options, error);
  ASSERT_TRUE(server) << error;

  constexpr int kClients = 600;
  std::vector<std::unique_ptr<EnetClientTransport>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<EnetClientTransport>("127.0.0.1", server->port()));
    ASSERT_TRUE(clients.back()->Open());
  }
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
      c->Poll(0, events);
      for (auto& e : events) clientsUp += e.type == TransportEvent::Type::Connected;
    }
  }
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
    for (auto& c : clients) {
      events.clear();
      c->Poll(0, events);
      for (auto& e : events) {
        if (e.type != TransportEvent::Type::Received) continue;
        heard = true;
        c->Send(Channel::Reliable, e.bytes);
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
      for (auto& e : events) clientsDown += e.type == TransportEvent::Type::Disconnected;
    }
  }
  EXPECT_EQ(clientsDown, kClients);
}

}  // namespace
}  // namespace hollow::net

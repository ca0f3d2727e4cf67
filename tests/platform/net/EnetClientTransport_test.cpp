// The ENet client end on loopback: how soon it calls a silent server gone, and that a
// stalled reader is not mistaken for one.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/net/EnetClientTransport.h"
#include "platform/net/EnetServerTransport.h"
#include "platform/net/FreePorts.h"

namespace hollow::net {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::unique_ptr<EnetServerTransport> Listen(uint16_t port = 0) {
  EnetServerOptions options;
  options.host = "127.0.0.1";
  options.port = port;
  std::string error;
  auto server = EnetServerTransport::Listen(options, error);
  EXPECT_TRUE(server) << error;
  return server;
}

/// Polls the client (and the server while there is one) until the client reports `type`
/// or `seconds` pass; true when it did.
bool PumpUntil(EnetClientTransport& client, EnetServerTransport* server, TransportEvent::Type type,
               double seconds) {
  Clock::time_point start = Clock::now();
  std::vector<TransportEvent> events;
  while (SecondsSince(start) < seconds) {
    if (server) {
      events.clear();
      server->Poll(1, events);
      server->Flush();
    }
    events.clear();
    client.Poll(server ? 0 : 5, events);
    for (const TransportEvent& e : events)
      if (e.type == type) return true;
  }
  return false;
}

/// A server in a child process of its own, serving until it is killed.
pid_t ServeElsewhere(uint16_t port) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  auto server = Listen(port);
  std::vector<TransportEvent> events;
  for (;;) {
    events.clear();
    if (server) server->Poll(5, events);
    if (server) server->Flush();
  }
}

TEST(EnetClientTransport, AKilledServerIsGoneAfterTheTimeoutNotBefore) {
  const auto port = static_cast<uint16_t>(test::FreeUdpPort());
  pid_t server = ServeElsewhere(port);
  ASSERT_GT(server, 0);
  EnetClientTransport client("127.0.0.1", port, 1500);
  ASSERT_TRUE(client.Open());
  const bool connected = PumpUntil(client, nullptr, TransportEvent::Type::Connected, 3);
  // Idle but alive: both ends ping, so a quiet link is not a lost one.
  const bool droppedAlive = PumpUntil(client, nullptr, TransportEvent::Type::Disconnected, 2.5);
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  ASSERT_TRUE(connected);
  EXPECT_FALSE(droppedAlive);

  Clock::time_point killed = Clock::now();
  ASSERT_TRUE(PumpUntil(client, nullptr, TransportEvent::Type::Disconnected, 5));
  EXPECT_GE(SecondsSince(killed), 1.0);
  EXPECT_LE(SecondsSince(killed), 2.5);
}

TEST(EnetClientTransport, AStalledReaderFindsTheLinkAliveWhenItReadsAgain) {
  auto server = Listen();
  ASSERT_TRUE(server);
  EnetClientTransport client("127.0.0.1", server->port(), 1000);
  ASSERT_TRUE(client.Open());
  ASSERT_TRUE(PumpUntil(client, server.get(), TransportEvent::Type::Connected, 3));
  // The client's frame stalls past its own timeout while the server goes on, though not
  // past the server's patience with a silent peer.
  static_assert(EnetServerOptions{}.deadPeerMs > 1250);
  Clock::time_point start = Clock::now();
  std::vector<TransportEvent> events;
  while (SecondsSince(start) < 1.25) {
    events.clear();
    server->Poll(5, events);
    server->Flush();
  }
  events.clear();
  client.Poll(0, events);
  for (const TransportEvent& e : events) EXPECT_NE(e.type, TransportEvent::Type::Disconnected);
  EXPECT_FALSE(PumpUntil(client, server.get(), TransportEvent::Type::Disconnected, 1.5));
}

TEST(EnetClientTransport, NothingListeningEndsTheAttemptAfterTheTimeout) {
  EnetClientTransport client("127.0.0.1", static_cast<uint16_t>(test::FreeUdpPort()), 1000);
  ASSERT_TRUE(client.Open());
  Clock::time_point start = Clock::now();
  ASSERT_TRUE(PumpUntil(client, nullptr, TransportEvent::Type::Disconnected, 4));
  EXPECT_GE(SecondsSince(start), 0.9);
  EXPECT_LE(SecondsSince(start), 2.0);
}

}  // namespace
}  // namespace hollow::net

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
  for (int i = 0; i < static_cast<int>(seconds * 1000 + 0.5); ++i) {
    c.host->Pump(0);
    c.hub.Advance(0.001);
  }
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
    RunFor(c, 2 * k.interval);
    c.sent.clear();
    raw.Send(msg::Hello{"1.0", "Ayla"});
    raw.Send(msg::Ping{7, 99});
    RunFor(c, k.before);
    EXPECT_TRUE(c.sent.empty());
    EXPECT_TRUE(raw.Got<msg::Pong>().empty());
    RunFor(c, k.interval);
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
  RunFor(c, 0.01);
  auto bye = raw.Got<msg::Disconnecting>();
  ASSERT_EQ(bye.size(), 1u);
  EXPECT_EQ(bye[0].cause, DisconnectCause::ProtocolVersionMismatch);
  EXPECT_EQ(c.service().peerCount(), 0u);
}

}  // namespace
}  // namespace hollow::net

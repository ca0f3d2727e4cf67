// The fault relay over loopback: clients through it to a sink and back, the figures of
// its faults on a few thousand datagrams, the same seed giving the same faults, and
// its arguments.

#include "tools/FaultRelay.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "apps/ShellRun.h"

namespace hollow {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds on the steady clock as a double, so that a trip shorter than a millisecond keeps
// its fraction. The clock's zero is arbitrary: only the difference of two results means anything.
double Ms(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

// A UDP socket on loopback.
class Udp {
 public:
  Udp() {
    // Non-blocking, because Receive does its waiting in poll.
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    // Asks for 1 MiB of receive buffer, so that a burst can queue while the test is not reading. A
    // datagram dropped here would be counted as one the relay lost.
    int bytes = 1 << 20;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    // The port in `a` is still 0, so the kernel picks a free one and getsockname writes it back
    // into `a`. When either call fails, port_ stays 0.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~Udp() { close(fd_); }
  uint16_t port() const { return port_; }

  void SendTo(uint16_t port, const std::string& text) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  struct Got {
    std::string text;
    uint16_t from = 0;
  };
  /// The next datagram within `ms`; nothing when none came.
  std::optional<Got> Receive(int ms) {
    pollfd p{fd_, POLLIN, 0};
    // A timeout (0) and a failed poll (negative) both end as nothing received. With `ms` 0 the
    // call takes what is already queued and does not wait.
    if (poll(&p, 1, ms) <= 0) return std::nullopt;
    char buf[2048];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) return std::nullopt;
    // The sender's port lets a test tell which of the relay's sockets a datagram left by.
    return Got{std::string(buf, static_cast<size_t>(n)), ntohs(from.sin_port)};
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A relay to `sink` pumped on a thread of its own while it lives.
class RunningRelay {
 public:
  // Opens the relay on the caller's thread before the pumping thread starts, so port() can be read
  // as soon as the constructor returns. When Open fails no thread is started and the test is
  // marked failed.
  RunningRelay(uint16_t sink, FaultOptions faults) : relay_(Options(sink, faults)) {
    std::string error;
    opened_ = relay_.Open(error);
    EXPECT_TRUE(opened_) << error;
    if (opened_) thread_ = std::thread([this] { relay_.Run(stop_); });
  }
  // The thread uses relay_ and stop_, so it must be joined before they go; destroying a joinable
  // std::thread would also end the program.
  ~RunningRelay() { Stop(); }
  uint16_t port() const { return relay_.port(); }
  /// Stops the thread; the relay can be read from then on.
  FaultRelay& Stop() {
    // A second call, such as the destructor's after a test stopped the relay itself, finds nothing
    // to join. The join also makes the counters the thread wrote visible to the caller.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return relay_;
  }

 private:
  // Sets just the sink's port and the faults; the listening port keeps its default and is read
  // back through port().
  static FaultRelayOptions Options(uint16_t sink, FaultOptions faults) {
    FaultRelayOptions o;
    o.toPort = sink;
    o.faults = faults;
    return o;
  }
  FaultRelay relay_;
  bool opened_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// What reached the sink of `count` numbered datagrams sent `gapMs` apart through a
// relay with `faults`: the numbers in arrival order and each one's trip in ms.
struct Stream {
  // A duplicated datagram stands here once per arrival, and tripMs has an entry at the same index
  // for each.
  std::vector<int> arrived;
  std::vector<double> tripMs;
  FaultRelay::Counts counts;
};

// Sends the numbers 0 to count - 1 as text, reading the sink between sends, then waits until the
// relay can hold nothing more and stops it before its counters are read.
Stream Send(FaultOptions faults, int count, double gapMs) {
  Udp sink, client;
  RunningRelay relay(sink.port(), faults);
  Stream out;
  std::vector<double> sentAt(static_cast<size_t>(count));
  // The payload is the datagram's number, which is also its index in sentAt.
  auto record = [&](const Udp::Got& got) {
    int n = std::stoi(got.text);
    out.arrived.push_back(n);
    out.tripMs.push_back(Ms(Clock::now()) - sentAt[static_cast<size_t>(n)]);
  };
  // Reads what arrives until `until`, so that each trip ends when it arrives.
  auto takeUntil = [&](Clock::time_point until) {
    for (;;) {
      // Cut down to whole milliseconds, as poll takes them. With under 1 ms left the loop ends,
      // the sleep covers the rest and the drain takes what came meanwhile; at a gap of 0.2 ms
      // nearly all reading happens in that drain.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (left.count() < 1) break;
      if (auto got = sink.Receive(static_cast<int>(left.count()))) record(*got);
    }
    std::this_thread::sleep_until(until);
    while (auto got = sink.Receive(0)) record(*got);
  };
  Clock::time_point next = Clock::now();
  for (int i = 0; i < count; ++i) {
    takeUntil(next);
    // Counted from the last deadline and not from now, so one late wake-up does not slow the whole
    // stream: sends that are behind go out at once until the schedule is met.
    next += std::chrono::microseconds(static_cast<int64_t>(gapMs * 1000));
    // Stamped before the send, so a trip cannot be measured shorter than it was.
    sentAt[static_cast<size_t>(i)] = Ms(Clock::now());
    client.SendTo(relay.port(), std::to_string(i));
  }
  // Until nothing more can come: the longest delay and a held datagram's wait.
  const double quietMs = faults.delayMs + faults.jitterMs + FaultRelay::kHoldMs + 100;
  // With 20 ms of delay and 5 of jitter this reads on for 125 ms plus kHoldMs.
  takeUntil(Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(quietMs)));
  out.counts = relay.Stop().toServer();
  return out;
}

// 0 for an empty whole, as when nothing arrived at all, instead of a division by zero.
double Percent(size_t part, size_t whole) {
  return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0;
}

TEST(FaultRelayTest, EachClientGetsItsOwnSocketTowardsTheServerAndItsOwnAnswers) {
  Udp server, a, b;
  RunningRelay relay(server.port(), {});
  a.SendTo(relay.port(), "from a");
  b.SendTo(relay.port(), "from b");
  // Keyed by text, since the order in which the two datagrams arrive is not assumed.
  std::map<std::string, uint16_t> seen;  // what the server got, by the port it came from
  for (int i = 0; i < 2; ++i) {
    auto got = server.Receive(2000);
    ASSERT_TRUE(got);
    seen[got->text] = got->from;
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen["from a"], seen["from b"]);
  EXPECT_NE(seen["from a"], relay.port());
  // Answered in the opposite order to the sends, so answers matched by order instead of by socket
  // would reach the wrong client.
  server.SendTo(seen["from b"], "to b");
  server.SendTo(seen["from a"], "to a");
  auto atA = a.Receive(2000), atB = b.Receive(2000);
  ASSERT_TRUE(atA && atB);
  EXPECT_EQ(atA->text, "to a");
  EXPECT_EQ(atA->from, relay.port()) << "the answers come from the port the client spoke to";
  EXPECT_EQ(atB->text, "to b");
  // A second datagram of a goes out of the same socket.
  a.SendTo(relay.port(), "again");
  auto again = server.Receive(2000);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->from, seen["from a"]);
  // Three datagrams came in, but from two client addresses.
  EXPECT_EQ(relay.Stop().clients(), 2);
}

TEST(FaultRelayTest, LossDuplicationAndReorderingComeAtTheirRates) {
  constexpr int kCount = 3000;
  struct Case {
    const char* what;
    FaultOptions faults;
    double lost, duplicated, reordered;  // percent of the datagrams sent
  } cases[] = {
      {"clean", {}, 0, 0, 0},
      {"10% loss", {.lossPercent = 10, .seed = 3}, 10, 0, 0},
      {"10% duplicated", {.duplicatePercent = 10, .seed = 4}, 0, 10, 0},
      {"10% reordered", {.reorderPercent = 10, .seed = 5}, 0, 0, 10},
      {"5% of each",
       {.lossPercent = 5, .duplicatePercent = 5, .reorderPercent = 5, .seed = 6},
       5,
       5,
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stream s = Send(c.faults, kCount, 0.2);
    // A number seen before counts as a duplicate and is left out of the order check. Arrivals 0 2
    // 1 1 3 give four unique numbers, one duplicate and one behind (the 1 after the 2).
    std::set<int> unique;
    size_t behind = 0;  // first arrivals after a datagram sent later
    int highest = -1;
    for (int n : s.arrived) {
      if (!unique.insert(n).second) continue;
      if (n < highest) ++behind;
      highest = std::max(highest, n);
    }
    // Binomial spread on 3000 at 10% is about 0.55 points; nothing else may add to it.
    EXPECT_NEAR(100 - Percent(unique.size(), kCount), c.lost, 1.8);
    // The tolerance of 1.8 points is a little over three times that spread.
    EXPECT_NEAR(Percent(s.arrived.size() - unique.size(), kCount), c.duplicated, 1.8);
    // Taken over the numbers that arrived, because a lost one shows no order.
    EXPECT_NEAR(Percent(behind, unique.size()), c.reordered, 1.8);
    // Received includes the datagrams the relay then dropped; sent includes the extra copies.
    EXPECT_EQ(s.counts.received, static_cast<uint64_t>(kCount));
    EXPECT_EQ(s.counts.sent, s.arrived.size()) << "the sink got all the relay sent";
  }
}

TEST(FaultRelayTest, DelayAndJitterSpreadEachTripButKeepTheOrder) {
  struct Case {
    double delay, jitter;
  } cases[] = {{30, 0}, {20, 5}};
  // The gap is 2 * jitter + 4 ms: for 20 +- 5 that is 14 ms, while trips differ by 10 at most, so
  // a later datagram cannot catch up with an earlier one.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delay << " ms +- " << c.jitter);
    // Further apart than the jitter's width, so that no datagram waits for one before it.
    Stream s = Send({.delayMs = c.delay, .jitterMs = c.jitter}, 100, 2 * c.jitter + 4);
    ASSERT_EQ(s.arrived.size(), 100u);
    EXPECT_TRUE(std::is_sorted(s.arrived.begin(), s.arrived.end()));
    auto [lo, hi] = std::minmax_element(s.tripMs.begin(), s.tripMs.end());
    double mean = 0;
    for (double t : s.tripMs) mean += t / static_cast<double>(s.tripMs.size());
    // Never early; late by a scheduler's tick or two at most on a busy machine.
    EXPECT_GE(*lo, c.delay - c.jitter - 0.5);
    EXPECT_LE(*hi, c.delay + c.jitter + 8);
    EXPECT_NEAR(mean, c.delay, 2.5);
    // Without jitter the trips differ by scheduling alone, so there is no spread to ask for. With
    // 5 ms, trips can span 10 and must span more than 5.
    if (c.jitter > 0) {
      EXPECT_GT(*hi - *lo, c.jitter) << "the trips are spread";
    }
  }
}

TEST(FaultRelayTest, TheSameSeedGivesTheSameTrafficTheSameFaults) {
  // Returns the arrivals in order, so losses, copies and swaps all show in one comparison.
  auto run = [](uint64_t seed) {
    return Send({.lossPercent = 10, .duplicatePercent = 10, .reorderPercent = 10, .seed = seed},
                600, 0.3)
        .arrived;
  };
  std::vector<int> first = run(7);
  EXPECT_EQ(run(7), first);
  EXPECT_NE(run(8), first);
}

TEST(FaultRelayArgsTest, ReadsEveryFlagAndNamesWhatIsWrong) {
  bool help = false;
  std::string error;
  auto full = FaultRelay::ParseArgs(
      {"--listen", "48510", "--to", "example.org:47777", "--delay-ms", "50", "--jitter-ms", "5",
       "--loss", "5", "--duplicate", "1.5", "--reorder", "2", "--seed", "9"},
      help, error);
  ASSERT_TRUE(full) << error;
  EXPECT_EQ(full->listenPort, 48510);
  EXPECT_EQ(full->toHost, "example.org");
  EXPECT_EQ(full->toPort, 47777);
  EXPECT_EQ(full->faults.delayMs, 50);
  EXPECT_EQ(full->faults.jitterMs, 5);
  EXPECT_EQ(full->faults.lossPercent, 5);
  EXPECT_EQ(full->faults.duplicatePercent, 1.5);
  EXPECT_EQ(full->faults.reorderPercent, 2);
  EXPECT_EQ(full->faults.seed, 9u);
  // The brackets keep the address's own colons apart from the one before the port, and are
  // stripped from the host.
  auto v6 = FaultRelay::ParseArgs({"--listen", "1", "--to", "[::1]:9"}, help, error);
  ASSERT_TRUE(v6) << error;
  EXPECT_EQ(v6->toHost, "::1");
  // Help also returns no options; the flag is what tells it from an error.
  EXPECT_FALSE(FaultRelay::ParseArgs({"--help"}, help, error));
  EXPECT_TRUE(help);

  struct Case {
    std::vector<std::string> args;
    const char* reason;
  } bad[] = {
      {{"--to", "127.0.0.1:1"}, "--listen P is missing"},
      {{"--listen", "48510"}, "--to HOST:PORT is missing"},
      {{"--listen", "0", "--to", "h:1"}, "--listen"},
      {{"--listen", "48510", "--to", "host"}, "--to"},
      {{"--listen", "48510", "--to", ":1"}, "--to"},
      {{"--listen", "48510", "--to", "h:65536"}, "--to"},
      {{"--listen", "48510", "--to", "h:1", "--loss", "101"}, "--loss"},
      {{"--listen", "48510", "--to", "h:1", "--delay-ms", "-1"}, "--delay-ms"},
      {{"--listen", "48510", "--to", "h:1", "--reorder", "60"}, "--reorder"},
      {{"--listen", "48510", "--to", "h:1", "--duplicate", "lots"}, "--duplicate"},
      {{"--listen", "48510", "--to", "h:1", "--seed", "-3"}, "--seed"},
      {{"--listen", "48510", "--to", "h:1", "--drop", "5"}, "--drop"},
  };
  for (const Case& c : bad) {
    // Cleared so that the message of the row before cannot satisfy this one.
    error.clear();
    EXPECT_FALSE(FaultRelay::ParseArgs(c.args, help, error)) << c.args.back();
    // The --help call above left this true, so the first row also shows that ParseArgs resets it.
    EXPECT_FALSE(help);
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.args.back() << ": " << error;
  }
}

TEST(FaultRelayArgsTest, TheProgramExitsTwoOnBadFlagsAndOneWhenItCannotListen) {
  const std::string relay = std::string(HOLLOW_BUILD_DIR) + "/hollow-relay";
  test::ShellRun help = test::RunShell(relay + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: hollow-relay --listen P --to HOST:PORT"), std::string::npos);
  test::ShellRun bad = test::RunShell(relay + " --listen 48510 --to h:1 --loss 200");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.output.find("hollow-relay: --loss"), std::string::npos) << bad.output;
  // Holds its port for the rest of the test, so the relay's own bind to it must fail.
  Udp taken;
  test::ShellRun busy =
      test::RunShell(relay + " --listen " + std::to_string(taken.port()) + " --to 127.0.0.1:1");
  EXPECT_EQ(busy.status, 1);
  EXPECT_NE(busy.output.find("cannot be listened on"), std::string::npos) << busy.output;
  // The .invalid top-level domain is reserved and does not resolve.
  test::ShellRun nowhere = test::RunShell(relay + " --listen 48510 --to no-such-host.invalid:1");
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_NE(nowhere.output.find("cannot be found"), std::string::npos) << nowhere.output;
}

}  // namespace
}  // namespace hollow

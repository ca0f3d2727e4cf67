// The Redis room directory against a real redis-server of the test's own.

#include "platform/net/RedisDirectory.h"

#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/RedisTestSupport.h"

namespace hollow::net {
namespace {

using test::Eventually;

// The directory's lines, kept for the test to read (written from its thread).
class LogLines {
 public:
  // The returned function keeps a pointer to this object, so the LogLines must outlive each
  // directory that logs to it. In the fixtures it is a member, while the directories are locals of
  // the test body and go first.
  std::function<void(LogLevel, const std::string&)> Sink() {
    return [this](LogLevel, const std::string& text) {
      std::lock_guard lock(mutex_);
      lines_.push_back(text);
    };
  }
  // Counts lines, not occurrences: a line that holds the needle twice counts once. The tests use
  // this to show that a problem is logged once and not at each retry.
  size_t Count(const std::string& needle) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const auto& l) {
      return l.find(needle) != std::string::npos;
    }));
  }
  std::string All() const {
    std::lock_guard lock(mutex_);
    std::string all;
    for (const std::string& l : lines_) all += l + "\n";
    return all;
  }

 private:
  // Mutable so that the const readers can lock it too; the directory's thread may add a line while
  // the test reads.
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

RoomListEntry Entry(std::string name, int32_t players, int32_t max = 4) {
  RoomListEntry e;
  e.name = std::move(name);
  e.playerCount = players;
  e.maxPlayers = max;
  return e;
}

// Writes each room as holder/name, for example "a:1/crypt", and sorts, so that tests can compare
// whole lists without depending on the order a directory returns.
std::vector<std::string> NamesOf(const std::vector<DirectoryRoom>& rooms) {
  std::vector<std::string> names;
  for (const DirectoryRoom& r : rooms) names.push_back(r.holder + "/" + r.entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

class RedisDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed assertion in SetUp keeps the test body from running, so the tests can
    // take a running server for granted.
    if (test::RedisServerPath().empty())
      GTEST_SKIP() << "redis-server is not installed (scripts/install-deps.sh installs it)";
    ASSERT_TRUE(redis_.Start()) << "redis-server did not start on port " << redis_.port();
  }

  // Each call makes a separate directory, which plays one game server. It reads Redis every 50 ms,
  // far more often than the default lease of 3000 ms runs out, so expiry matters only in tests
  // that pass a short lease. All directories log to the same log_, so a line that two of them
  // write counts as 2.
  std::unique_ptr<RedisDirectory> Directory(int leaseMs = 3000, std::string prefix = "test:") {
    RedisDirectoryOptions o;
    o.port = static_cast<uint16_t>(redis_.port());
    o.prefix = std::move(prefix);
    o.leaseMs = leaseMs;
    o.quietMs = leaseMs;
    o.refreshMs = 50;
    o.retryMs = 100;
    o.claimTimeoutMs = 1000;
    o.log = log_.Sink();
    return std::make_unique<RedisDirectory>(std::move(o));
  }

  // Runs one command on a connection of the test's own.
  void Raw(const std::vector<std::string>& args) {
    redisContext* c = redisConnect("127.0.0.1", redis_.port());
    ASSERT_TRUE(c && !c->err);
    // The arguments go with their lengths, because the malformed records contain zero bytes that
    // would end a C string early.
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const std::string& a : args) {
      argv.push_back(a.data());
      lengths.push_back(a.size());
    }
    auto* r = static_cast<redisReply*>(
        redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lengths.data()));
    ASSERT_NE(r, nullptr);
    // The text is built only when the check fails, and then the reply is an error and has one. An
    // integer reply, such as the one to SADD, carries no string.
    EXPECT_NE(r->type, REDIS_REPLY_ERROR) << std::string(r->str, r->len);
    freeReplyObject(r);
    redisFree(c);
  }

  test::RedisServer redis_;
  LogLines log_;
};

TEST_F(RedisDirectoryTest, OfTwoServersRacingForNamesExactlyOneGetsEach) {
  auto a = Directory();
  auto b = Directory();
  // Checked without waiting, so the constructor must have tried to connect by the time it returns.
  ASSERT_TRUE(a->reachable()) << log_.All();
  const int kNames = 20;
  // Ints, so that the two answers for a name can be added up: 1 means one winner, 0 none and 2
  // both. Each thread writes only its own vector, and both are read after the joins.
  std::vector<int> wonByA(kNames), wonByB(kNames);
  std::thread ta([&] {
    for (int i = 0; i < kNames; ++i) wonByA[i] = a->Claim("room" + std::to_string(i), "a:1");
  });
  std::thread tb([&] {
    for (int i = 0; i < kNames; ++i) wonByB[i] = b->Claim("room" + std::to_string(i), "b:1");
  });
  ta.join();
  tb.join();
  for (int i = 0; i < kNames; ++i) {
    EXPECT_EQ(wonByA[i] + wonByB[i], 1) << "room" << i;
    // Asking again gives the same answer, and a third holder gets nothing.
    EXPECT_EQ(a->Claim("room" + std::to_string(i), "a:1"), wonByA[i] == 1) << "room" << i;
    // Asked through b but for "c:1": ownership goes by the holder string, not by the directory
    // object that asks.
    EXPECT_FALSE(b->Claim("room" + std::to_string(i), "c:1")) << "room" << i;
  }
  // The winner is who the other server's directory names as the holder.
  auto c = Directory();
  // c has claimed nothing and learns the holders from its periodic read, hence the wait.
  ASSERT_TRUE(Eventually([&] { return c->HolderOf("room0").has_value(); })) << log_.All();
  EXPECT_EQ(*c->HolderOf("room0"), wonByA[0] ? "a:1" : "b:1");
  EXPECT_FALSE(c->HolderOf("nobody has this").has_value());
}

TEST_F(RedisDirectoryTest, OnlyTheHolderReleasesAName) {
  auto a = Directory();
  auto b = Directory();
  // Neither of the next two releases may work: one comes from another directory, the other from
  // the owner's directory but under the wrong holder.
  ASSERT_TRUE(a->Claim("crypt", "a:1"));
  b->Release("crypt", "b:1");
  a->Release("crypt", "b:1");
  EXPECT_FALSE(b->Claim("crypt", "b:1"));

  a->Release("crypt", "a:1");
  // The release may reach Redis after the call has returned, so the claim is repeated until it
  // succeeds.
  EXPECT_TRUE(Eventually([&] { return b->Claim("crypt", "b:1"); })) << log_.All();
  // No wait here: a directory knows the names it has claimed itself without reading them back.
  EXPECT_EQ(b->HolderOf("crypt"), "b:1");
}

TEST_F(RedisDirectoryTest, AReleaseAfterTheLeaseRanOutLeavesTheNewHolderItsName) {
  auto a = Directory(300);
  // b's lease is long: on a loaded machine a short one could run out before c asks.
  auto b = Directory(3000);
  ASSERT_TRUE(a->Claim("attic", "a:1"));
  // a stops renewing (nothing published), so its name runs out and b takes it.
  ASSERT_TRUE(Eventually([&] { return b->Claim("attic", "b:1"); }, 3)) << log_.All();
  // Late on purpose: a once held the name but b does now. A release that deleted the name without
  // comparing the holder would take it from b.
  a->Release("attic", "a:1");
  auto c = Directory(300);
  EXPECT_FALSE(c->Claim("attic", "c:1"));
  // c reads the holders on its own schedule: the first read may not be in yet.
  EXPECT_TRUE(Eventually([&] { return c->HolderOf("attic").value_or("none") == "b:1"; }))
      << c->HolderOf("attic").value_or("none");
}

TEST_F(RedisDirectoryTest, EachServerListsTheOthersRoomsAndPlacesByLoad) {
  auto a = Directory();
  auto b = Directory();
  // A closed room with an int and a string property. It must still be listed, and the comparison
  // with the whole entry below shows that its fields survive the trip through Redis.
  RoomListEntry crypt = Entry("crypt", 3);
  crypt.isOpen = false;
  crypt.properties["map"] = Value(int32_t{2});
  crypt.properties["mode"] = Value(std::string("hunt"));
  RoomListEntry gone = Entry("gone", 0);
  gone.removed = true;
  // The load agrees with the rooms: 3 + 2 = 5 players in 2 rooms. The removed entry is not counted
  // and must not appear in b's list.
  a->Publish({"a:1", 5, 2}, {crypt, Entry("attic", 2), gone});
  b->Publish({"b:1", 1, 1}, {Entry("cellar", 1)});

  std::vector<std::string> fromB{"a:1/attic", "a:1/crypt"};
  ASSERT_TRUE(Eventually([&] { return NamesOf(b->Others("b:1")) == fromB; })) << log_.All();
  for (const DirectoryRoom& r : b->Others("b:1")) {
    if (r.entry.name != "crypt") continue;
    EXPECT_EQ(r.entry, crypt);
  }
  ASSERT_TRUE(Eventually(
      [&] { return NamesOf(a->Others("a:1")) == std::vector<std::string>{"b:1/cellar"}; }));

  // b carries less, so both send new rooms there; a newcomer with nothing keeps its own.
  EXPECT_TRUE(Eventually([&] { return a->PickHolder("a:1") == "b:1"; }));
  EXPECT_EQ(b->PickHolder("b:1"), "b:1");
  auto c = Directory();
  // Three rooms, attic, crypt and cellar, mean that c has read both servers, so the pick below is
  // made with their loads known.
  ASSERT_TRUE(Eventually([&] { return c->Others("c:1").size() == 3; }));
  // c has published nothing and so carries no load, which beats b's one player.
  EXPECT_EQ(c->PickHolder("c:1"), "c:1");

  // A new publication replaces the old one.
  a->Publish({"a:1", 0, 0}, {});
  // With no rooms a drops out of the list but stays a candidate: at zero load it now beats b's one
  // player.
  EXPECT_TRUE(Eventually([&] { return b->Others("b:1").empty(); }));
  EXPECT_TRUE(Eventually([&] { return b->PickHolder("b:1") == "a:1"; }));
}

TEST_F(RedisDirectoryTest, ABurstOfCreationsSpreadsOverTheEmptiestServers) {
  auto a = Directory();
  auto b = Directory();
  auto c = Directory();
  a->Publish({"a:1", 10, 3}, {});
  b->Publish({"b:1", 0, 1}, {Entry("attic", 0)});
  c->Publish({"c:1", 0, 1}, {Entry("cellar", 0)});
  // One room from b and one from c show that a knows both loads before it picks.
  ASSERT_TRUE(Eventually([&] { return a->Others("a:1").size() == 2; }));
  // Before anyone publishes again: each pick counts where it sent its player.
  std::vector<std::string> picks;
  // Suppose b is picked first: it then counts one more player, so c is next, then both are level
  // again and the last two picks split the same way. That gives 2 and 2, while a with its 10
  // players is never chosen. Without the local count all four would go to one server.
  for (int i = 0; i < 4; ++i) picks.push_back(a->PickHolder("a:1"));
  EXPECT_EQ(std::count(picks.begin(), picks.end(), "b:1"), 2);
  EXPECT_EQ(std::count(picks.begin(), picks.end(), "c:1"), 2);
}

TEST_F(RedisDirectoryTest, HoldersOfOneProcessListEachOtherWithoutWaitingForRedis) {
  auto d = Directory();
  // Both holders publish through one directory, as two services in one process would. None of the
  // checks waits, so the answers must come from memory.
  d->Publish({"h:1", 1, 1}, {Entry("one", 1)});
  d->Publish({"h:2", 0, 1}, {Entry("two", 0)});
  EXPECT_EQ(NamesOf(d->Others("h:1")), std::vector<std::string>{"h:2/two"});
  // h:2 has no players against one on h:1.
  EXPECT_EQ(d->PickHolder("h:1"), "h:2");
  ASSERT_TRUE(d->Claim("two", "h:2"));
  EXPECT_EQ(d->HolderOf("two"), "h:2");
  EXPECT_FALSE(d->Claim("two", "h:1"));
}

TEST_F(RedisDirectoryTest, AServerThatStopsRenewingDropsOutWithinItsLease) {
  auto a = Directory(500);
  auto b = Directory(500);
  a->Publish({"a:1", 1, 1}, {Entry("crypt", 1)});
  ASSERT_TRUE(a->Claim("crypt", "a:1"));
  ASSERT_TRUE(Eventually([&] { return b->Others("b:1").size() == 1; })) << log_.All();
  // Publishing keeps it listed past its lease...
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    a->Publish({"a:1", 1, 1}, {Entry("crypt", 1)});
  }
  EXPECT_EQ(b->Others("b:1").size(), 1u);
  EXPECT_EQ(b->HolderOf("crypt"), "a:1");
  // ...and silence ends it: its rooms and its name are gone a lease after it counts as
  // stuck (here after one lease).
  EXPECT_TRUE(Eventually([&] { return b->Others("b:1").empty(); }, 1.2));
  EXPECT_TRUE(Eventually([&] { return b->Claim("crypt", "b:1"); }, 0.5)) << log_.All();
}

TEST_F(RedisDirectoryTest, AServerPublishingLessOftenThanItsLeaseStaysListed) {
  RedisDirectoryOptions o;
  o.port = static_cast<uint16_t>(redis_.port());
  o.prefix = "test:";
  // The lease is shorter than the 500 ms between publications, but quietMs is longer, so the
  // directory does not yet count as stuck and keeps renewing.
  o.leaseMs = 200;
  o.quietMs = 1000;
  o.refreshMs = 50;
  RedisDirectory a(o);
  auto b = Directory(200);
  a.Publish({"a:1", 1, 1}, {Entry("crypt", 1)});
  ASSERT_TRUE(Eventually([&] { return b->Others("b:1").size() == 1; }));
  // Published every 500 ms, more than two leases apart: its thread renews in between.
  for (int i = 0; i < 30; ++i) {
    // Publishes at rounds 0, 10 and 20. The list is checked every 50 ms in between, so that a
    // short dropout is noticed as well.
    if (i % 10 == 0) a.Publish({"a:1", 1, 1}, {Entry("crypt", 1)});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(b->Others("b:1").size(), 1u) << "after " << (i + 1) * 50 << " ms";
  }
}

TEST_F(RedisDirectoryTest, AServerThatShutsDownLeavesTheListAtOnce) {
  // With a lease of 60000 ms nothing can expire during the test; only the shutdown itself can
  // clear the entries.
  auto a = Directory(60000);
  auto b = Directory(60000);
  a->Publish({"a:1", 1, 1}, {Entry("crypt", 1)});
  ASSERT_TRUE(a->Claim("crypt", "a:1"));
  ASSERT_TRUE(Eventually([&] { return b->Others("b:1").size() == 1; }));
  a.reset();
  EXPECT_TRUE(Eventually([&] { return b->Others("b:1").empty(); }, 1));
  // Claimed without waiting: the name must be free by the time the rooms have left b's list.
  EXPECT_TRUE(b->Claim("crypt", "b:1"));
}

TEST_F(RedisDirectoryTest, RedisGoneListsOwnRoomsRefusesNamesAndRecoversWhenBack) {
  auto a = Directory();
  auto b = Directory();
  a->Publish({"a:1", 1, 1}, {Entry("crypt", 1)});
  // A second holder in the same process, with no rooms. Later it stands in for the neighbour that
  // must stay visible while Redis is down.
  a->Publish({"a:2", 0, 0}, {});
  ASSERT_TRUE(a->Claim("crypt", "a:1"));
  b->Publish({"b:1", 0, 1}, {Entry("cellar", 0)});
  ASSERT_TRUE(Eventually([&] { return a->Others("a:1").size() == 1; }));

  redis_.Kill();
  ASSERT_TRUE(Eventually([&] { return !a->reachable(); })) << log_.All();
  // Without Redis nobody can tell whether another server holds the name, so the claim is refused
  // rather than granted on trust.
  EXPECT_FALSE(a->Claim("attic", "a:1"));
  // The other server's rooms are forgotten; the own process's still list.
  EXPECT_TRUE(Eventually([&] { return a->Others("a:2").size() == 1; }));
  EXPECT_EQ(NamesOf(a->Others("a:2")), std::vector<std::string>{"a:1/crypt"});
  // b's load is forgotten with its rooms, which leaves a:2 with nothing against a:1 with one
  // player.
  EXPECT_EQ(a->PickHolder("a:1"), "a:2");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // a few failed attempts
  const std::string down =
      "Redis at 127.0.0.1:" + std::to_string(redis_.port()) + " cannot be reached";
  // Retries come every 100 ms, so several fail during the sleep, yet each of the two directories
  // logs the outage only once.
  EXPECT_EQ(log_.Count(down), 2u) << log_.All();  // once per directory

  // Back, empty (as after a restart): everything is published again, names retaken.
  ASSERT_TRUE(redis_.Start());
  ASSERT_TRUE(Eventually([&] { return a->reachable() && b->reachable(); }, 3)) << log_.All();
  // The test does not call Publish again: a has to send its last publication by itself after
  // reconnecting.
  EXPECT_TRUE(Eventually([&] { return NamesOf(b->Others("b:1")).size() == 1; })) << log_.All();
  EXPECT_TRUE(Eventually([&] { return a->Others("a:1").size() == 1; }));
  // Were the name not retaken, the empty Redis would give it to b.
  EXPECT_FALSE(b->Claim("crypt", "b:1"));
  EXPECT_TRUE(a->Claim("attic", "a:1"));
  EXPECT_EQ(log_.Count("is back"), 2u) << log_.All();
}

TEST_F(RedisDirectoryTest, RedisNeverReachedRefusesAtOnce) {
  RedisDirectoryOptions o;
  // A free port has no server behind it, so connecting fails.
  o.port = static_cast<uint16_t>(test::FreeTcpPort());
  o.log = log_.Sink();
  RedisDirectory d(o);
  EXPECT_FALSE(d.reachable());
  EXPECT_FALSE(d.Claim("crypt", "a:1"));
  d.Publish({"a:1", 0, 1}, {Entry("crypt", 0)});
  // With no other holder known, new rooms stay on the asking server.
  EXPECT_EQ(d.PickHolder("a:1"), "a:1");
  // Exactly one line, although Claim and Publish were also called while there was no connection.
  EXPECT_EQ(log_.Count(d.address() + " cannot be reached"), 1u) << log_.All();
}

TEST_F(RedisDirectoryTest, MalformedRecordsInRedisAreSkippedAndNamedOnce) {
  auto a = Directory();
  a->Publish({"a:1", 1, 1}, {Entry("crypt", 1)});
  auto b = Directory();
  ASSERT_TRUE(Eventually([&] { return b->Others("b:1").size() == 1; }));

  // Each case spoils a record in another way and names the text the log must show for it. The
  // lengths are spelled out because a constructor that takes only the pointer would stop at the
  // first zero byte.
  struct Case {
    std::string holder;
    std::string value;
    std::string logged;
  } cases[] = {
      {"x:1", std::string("\x01\x02", 2), "test:holder:x:1"},
      {"y:1", std::string("\x07\0\0\0\0\0\0\0\0\0\0", 11), "record version 7"},
      {"z:1", std::string("\x01\0\0\0\0\0\0\0\0\x00\x00\xff", 12), "bytes past the end"},
      {"no port", std::string("\x01", 1), "not HOST:PORT"},
  };
  for (const Case& c : cases) {
    // Writes what a server would leave under the fixture's "test:" prefix: the record under its
    // own key, then the holder's name in the set of holders.
    Raw({"SET", "test:holder:" + c.holder, c.value});
    Raw({"SADD", "test:holders", c.holder});
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // several refreshes
  // One bad record must not spoil the reading: the valid holder stays listed, and none of the bad
  // ones is offered for new rooms.
  EXPECT_EQ(NamesOf(b->Others("b:1")), std::vector<std::string>{"a:1/crypt"});
  EXPECT_EQ(b->PickHolder("b:1"), "b:1");
  // Two, because a and b each read the records and log each problem once, however many 50 ms
  // refreshes have passed.
  for (const Case& c : cases) EXPECT_EQ(log_.Count(c.logged), 2u) << c.logged << "\n" << log_.All();
}

TEST_F(RedisDirectoryTest, DeploymentsWithTwoPrefixesDoNotSeeEachOther) {
  auto a = Directory(3000, "one:");
  auto b = Directory(3000, "two:");
  a->Publish({"a:1", 0, 1}, {Entry("crypt", 0)});
  ASSERT_TRUE(a->Claim("crypt", "a:1"));
  EXPECT_TRUE(b->Claim("crypt", "b:1"));
  // Waiting for something not to happen needs a fixed time; 200 ms covers several refreshes.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(b->Others("b:1").empty());
}

class RedisPasswordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::RedisServerPath().empty())
      GTEST_SKIP() << "redis-server is not installed (scripts/install-deps.sh installs it)";
    ASSERT_TRUE(redis_.Start());
  }
  // The server is started with a password, which is why these tests have a fixture of their own.
  test::RedisServer redis_{{"--requirepass", "s3cret-moth"}};
  LogLines log_;
};

TEST_F(RedisPasswordTest, AWrongPasswordIsReportedWithoutTheSecretAndTheRightOneWorks) {
  RedisDirectoryOptions o;
  o.port = static_cast<uint16_t>(redis_.port());
  o.log = log_.Sink();
  o.password = "wrong-guess";
  {
    // The inner block destroys this directory before its log lines are counted, so it can add no
    // more of them.
    RedisDirectory d(o);
    EXPECT_FALSE(d.reachable());
    EXPECT_FALSE(d.Claim("crypt", "a:1"));
  }
  EXPECT_EQ(log_.Count("AUTH refused"), 1u) << log_.All();
  {
    RedisDirectoryOptions none = o;
    none.password.clear();
    RedisDirectory d(none);
    EXPECT_FALSE(d.Claim("crypt", "a:1"));
  }
  o.password = "s3cret-moth";
  RedisDirectory d(o);
  EXPECT_TRUE(d.reachable()) << log_.All();
  EXPECT_TRUE(d.Claim("crypt", "a:1"));
  // Both passwords are looked for in the lines of all three directories, the refused ones and the
  // one that connected.
  EXPECT_EQ(log_.Count("wrong-guess"), 0u);
  EXPECT_EQ(log_.Count("s3cret"), 0u);
}

// The port must be a whole number from 1 to 65535: 0, 65536 and "12ab" are refused, and so are a
// missing port and a missing host. The brackets around an IPv6 address separate its colons from
// the one before the port and are not kept in the host.
TEST(RedisAddressTest, ReadsHostAndPortAndNamesWhatIsWrong) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  } cases[] = {
      {"127.0.0.1:6379", true, "127.0.0.1", 6379},
      {"redis.internal:7000", true, "redis.internal", 7000},
      {"[::1]:6380", true, "::1", 6380},
      {"localhost", false, "", 0},
      {":6379", false, "", 0},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:12ab", false, "", 0},
  };
  for (const Case& c : cases) {
    RedisDirectoryOptions o;
    std::string error;
    EXPECT_EQ(ParseRedisAddress(c.text, o, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(o.host, c.host) << c.text;
      EXPECT_EQ(o.port, c.port) << c.text;
    } else {
      // The error has to quote the text as given, so that whoever set the address can find it.
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace hollow::net

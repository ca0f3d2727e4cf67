/*
 * Checks the table in which several servers share room names, room lists and load, each server
 * being a holder known by a string. Holders publish their load and rooms, which also renews a
 * lease; claims, listings and picks count only holders whose lease still runs. Most tests set the
 * time by hand through a fixture, so leases end at exact moments without waiting. The last one
 * runs several threads against a single directory to see that no name is given out twice.
 */
#include "platform/net/LocalDirectory.h"

#include <gtest/gtest.h>

#include <thread>

namespace hollow::net {
namespace {

RoomListEntry Entry(const std::string& name, int32_t players = 1) {
  RoomListEntry e;
  e.name = name;
  e.playerCount = players;
  e.maxPlayers = 4;
  return e;
}

// `now` is declared before `directory`, so it has its value before the clock can be asked. The
// clock captures `this`, so the struct has to stay where it was made: a copy would still read the
// original's time.
struct DirectoryAt {
  double now = 100;
  LocalDirectory directory{5.0, [this] { return now; }};
};

TEST(LocalDirectory, ANameHasOneHolderUntilReleasedOrItsLeaseEnds) {
  DirectoryAt d;
  LocalDirectory& dir = d.directory;
  dir.Publish({"a:1", 0, 0}, {});
  dir.Publish({"b:2", 0, 0}, {});
  EXPECT_TRUE(dir.Claim("crypt", "a:1"));
  EXPECT_TRUE(dir.Claim("crypt", "a:1")) << "its own claim again";
  EXPECT_FALSE(dir.Claim("crypt", "b:2"));
  EXPECT_EQ(dir.HolderOf("crypt"), "a:1");
  dir.Release("crypt", "b:2");  // not the holder's: no effect
  EXPECT_EQ(dir.HolderOf("crypt"), "a:1");
  dir.Release("crypt", "a:1");
  EXPECT_EQ(dir.HolderOf("crypt"), std::nullopt);
  EXPECT_TRUE(dir.Claim("crypt", "b:2"));

  // b stops publishing; a keeps going. Until b's lease ends its name stays taken.
  d.now += 4.9;
  // At 104.9 a's lease is renewed, while b's, last renewed at 100, runs until 105. The claim below
  // therefore still fails, and succeeds at 105.1.
  dir.Publish({"a:1", 0, 0}, {});
  EXPECT_FALSE(dir.Claim("crypt", "a:1"));
  d.now += 0.2;
  EXPECT_EQ(dir.HolderOf("crypt"), std::nullopt);
  EXPECT_TRUE(dir.Claim("crypt", "a:1"));
}

TEST(LocalDirectory, AClaimBeforeTheFirstPublishHoldsForOneLease) {
  DirectoryAt d;
  LocalDirectory& dir = d.directory;
  EXPECT_TRUE(dir.Claim("crypt", "new:1"));
  // The claim was made at 100 by a holder that never published. It still stands at 104 and has
  // lapsed at 106.
  d.now += 4;
  EXPECT_FALSE(dir.Claim("crypt", "b:2"));
  d.now += 2;
  EXPECT_TRUE(dir.Claim("crypt", "b:2"));
}

TEST(LocalDirectory, OthersListsTheLiveHoldersRoomsButNotTheCallers) {
  DirectoryAt d;
  LocalDirectory& dir = d.directory;
  dir.Publish({"a:1", 2, 1}, {Entry("crypt", 2)});
  dir.Publish({"b:2", 1, 2}, {Entry("attic"), Entry("cellar")});
  auto fromA = dir.Others("a:1");
  ASSERT_EQ(fromA.size(), 2u);
  for (const auto& r : fromA) EXPECT_EQ(r.holder, "b:2");
  // A caller that never published may ask too. Nothing is left out for it, so it sees all 1 + 2
  // rooms.
  auto fromC = dir.Others("c:3");
  EXPECT_EQ(fromC.size(), 3u);

  // A publish replaces what the holder listed before.
  dir.Publish({"b:2", 1, 1}, {Entry("attic", 3)});
  fromA = dir.Others("a:1");
  ASSERT_EQ(fromA.size(), 1u);
  EXPECT_EQ(fromA[0].entry, Entry("attic", 3));

  d.now += 5.1;
  // At 105.1 both leases from time 100 are over and only a renews. So a sees nothing of b, while
  // b, though lapsed itself, still sees a's one room.
  dir.Publish({"a:1", 2, 1}, {Entry("crypt", 2)});
  EXPECT_TRUE(dir.Others("a:1").empty()) << "b's lease ended";
  EXPECT_EQ(dir.Others("b:2").size(), 1u);
}

TEST(LocalDirectory, PickHolderTakesTheLeastLoadedLiveHolderAndKeepsTies) {
  DirectoryAt d;
  LocalDirectory& dir = d.directory;
  EXPECT_EQ(dir.PickHolder("a:1"), "a:1") << "alone";
  struct Case {
    int32_t aPlayers, aRooms, bPlayers, bRooms;
    const char* pick;
  };
  const Case cases[] = {
      {5, 1, 2, 1, "b:2"},
      {2, 1, 5, 1, "a:1"},
      {3, 2, 3, 2, "a:1"},  // a tie stays with the caller
      {3, 2, 3, 1, "b:2"},  // rooms break a tie of players
  };
  for (const auto& c : cases) {
    // Publishing both holders anew in each round replaces their load, so nothing carries over from
    // the case before.
    dir.Publish({"a:1", c.aPlayers, c.aRooms}, {});
    dir.Publish({"b:2", c.bPlayers, c.bRooms}, {});
    EXPECT_EQ(dir.PickHolder("a:1"), c.pick)
        << c.aPlayers << "/" << c.aRooms << " against " << c.bPlayers << "/" << c.bRooms;
  }
  // A holder whose lease ended is never picked.
  dir.Publish({"b:2", 0, 0}, {});
  d.now += 6;
  // At 106 b would win with its load of 0, but its lease ended at 105, so a is picked in spite of
  // its 100 players.
  dir.Publish({"a:1", 100, 10}, {});
  EXPECT_EQ(dir.PickHolder("a:1"), "a:1");
}

TEST(LocalDirectory, ABurstOfPicksSpreadsBeforeTheNextPublish) {
  DirectoryAt d;
  LocalDirectory& dir = d.directory;
  dir.Publish({"a:1", 12, 3}, {});
  dir.Publish({"b:2", 10, 3}, {});
  dir.Publish({"c:3", 10, 3}, {});
  std::vector<std::string> picks;
  // Each pick raises the estimated load of the holder it names. The third goes to a with its 12
  // players, so by then b and c, published with 10, must be counted as no less loaded than a.
  for (int i = 0; i < 3; ++i) picks.push_back(dir.PickHolder("a:1"));
  EXPECT_EQ(picks, (std::vector<std::string>{"b:2", "c:3", "a:1"}));
  // What the holders publish next replaces the estimate.
  dir.Publish({"b:2", 0, 0}, {});
  EXPECT_EQ(dir.PickHolder("a:1"), "b:2");
}

TEST(LocalDirectory, ShardsOnManyThreadsClaimEachNameOnce) {
  LocalDirectory dir;
  constexpr int kThreads = 4;
  constexpr int kNames = 200;
  // Each thread writes only its own element and the sum is taken after the joins, so the counts
  // need no lock.
  std::vector<int> won(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::string self = "shard:" + std::to_string(t);
      for (int i = 0; i < kNames; ++i) {
        // All four threads go for the same 200 names, each asking once per name. A name won by two
        // of them would push the total above 200.
        if (dir.Claim("room" + std::to_string(i), self)) ++won[t];
        dir.Publish({self, i, 0}, {Entry(self + "/" + std::to_string(i))});
        (void)dir.Others(self);
        (void)dir.PickHolder(self);
      }
    });
  }
  for (auto& th : threads) th.join();
  int total = 0;
  for (int w : won) total += w;
  EXPECT_EQ(total, kNames);
  // Each publish replaces the shard's earlier list, so one room per shard remains, 4 in all, and
  // "nobody" has none of its own to leave out.
  EXPECT_EQ(dir.Others("nobody").size(), static_cast<size_t>(kThreads));
}

}  // namespace
}  // namespace hollow::net

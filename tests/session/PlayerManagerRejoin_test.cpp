// A player whose game dropped out of a running match comes back under its name: it
// finds the day as it is, spectates until the next day's characters and then plays.

#include <gtest/gtest.h>

#include "monster/EnemyManager.h"
#include "session/GameManager.h"
#include "session/MatchFixture.h"

namespace hollow::test {
namespace {

// Client `i`'s game ends and starts again: out of the room, through the menu, and back
// into the room, whose scene it follows into the match.
void Restart(Match& m, int i) {
  m.client(i).Disconnect();
  ASSERT_TRUE(m.net().StepUntil([&] { return !m.client(i).inRoom(); }));
  ASSERT_TRUE(m.net().StepUntil([&] { return m.director(i) == nullptr; }));
  m.Join(i);
  ASSERT_TRUE(m.net().StepUntil([&] {
    PlayerManager* d = m.director(i);
    return d && d->isWatching;
  }));
  m.Run(0.2);
}

TEST(RejoinTest, APlayerBackMidDayFindsTheDayWatchesAndPlaysTheNextDay) {
  Match m(3);
  m.Host(3);
  m.Join(1);
  m.Join(2);
  m.client(0).SetRoomStarted(true);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(0, true));
  m.KillAll({2});  // the host and player 1 live on

  Restart(m, 1);
  PlayerManager* back = m.director(1);
  EXPECT_EQ(back->currentDay, 1) << "the day the match is in, not the scene's 0";
  EXPECT_EQ(m.IsLive(1, 0), true);
  EXPECT_EQ(m.IsLive(1, 2), false) << "the dead stay dead";
  EXPECT_EQ(m.IsLive(0, 1), false) << "a spectator keeps no day alive";
  EXPECT_EQ(m.OwnCharacter(1), nullptr);
  EXPECT_EQ(m.Characters(1).size(), 1u) << "the host's; its old one left with its old connection";
  EXPECT_EQ(m.client(0).players().size(), 3u);
  EXPECT_EQ(m.director(0)->currentDay, 1) << "the host lives: its leaving ended no day";

  m.KillAll({0});
  ASSERT_TRUE(m.UntilNextDay(2));
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.Run(0.2);
  EXPECT_FALSE(back->isWatching);
  EXPECT_EQ(back->currentDay, 2);
  Object* own = m.OwnCharacter(1);
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(Near(own->transform()->position(), PlayerPoint(2, 2)))
      << "its place in the list is the last";
  EXPECT_EQ(m.IsLive(0, 1), true);

  // The judge counts it: the others dead, the day goes on.
  m.KillAll({0, 2});
  m.Run(8);
  EXPECT_EQ(m.director(0)->currentDay, 2);
  EXPECT_TRUE(m.log(0).Contains("yaşıyan var"));
}

TEST(RejoinTest, APlayerBackMidDaySpectatesTheLivingAndSeesTheMonsterWhereItIs) {
  Match m(2);
  m.Host(0);
  m.Join(1);
  m.client(0).SetRoomStarted(true);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.Run(0.5);
  auto monsters = m.world(0).FindGameObjectsWithTag("Enemy");
  ASSERT_EQ(monsters.size(), 1u);
  const Vec3 moved{3, 0, -95};
  monsters[0]->transform()->setPosition(moved);
  m.Run(0.5);

  Restart(m, 1);
  PlayerManager* back = m.director(1);
  EXPECT_TRUE(m.world(1).Find("Canvas/Spectating") != nullptr);
  EXPECT_TRUE(back->isWatching);
  EXPECT_EQ(m.OwnCharacter(1), nullptr);
  m.Run(1);
  auto seen = m.world(1).FindGameObjectsWithTag("Enemy");
  ASSERT_EQ(seen.size(), 1u) << "the day's monster, once";
  EXPECT_LT(math::Distance(seen[0]->transform()->position(), moved), 0.5f);
  auto* enemies = m.world(1).FindObjectOfType<EnemyManager>();
  ASSERT_NE(enemies, nullptr);
  EXPECT_TRUE(enemies->currentEnemy) << "the buffered announcement named it";
}

}  // namespace
}  // namespace hollow::test

/*
 * Plays whole matches in one process and judges them by how often certain lines appear in each
 * player's log. Play lets player 0 host, joins the others, starts the match and waits until each
 * player has seen it start. The tests then kill players, change their isLive property or let one
 * leave, and run the match on so that the others can react. Counts cover a player's log as a
 * whole, so the expected numbers are totals and not increments.
 */
#include <gtest/gtest.h>

#include "session/MatchFixture.h"

namespace hollow::test {
namespace {

// Two or three players whose day 1 is running: everybody alive.
class JudgeTest : public ::testing::Test {
 protected:
  std::unique_ptr<Match> m;
  void Play(int players) {
    m = std::make_unique<Match>(players);
    m->Host(3);
    for (int i = 1; i < players; ++i) m->Join(i);
    m->Start();
    for (int i = 0; i < players; ++i) ASSERT_TRUE(m->UntilGameStarted(i, true));
    m->Run(0.2);
  }
  size_t Count(int i, const std::string& text) { return m->log(i).Count(text); }
};

TEST_F(JudgeTest, ADeathWithSomebodyStillAliveEndsNothing) {
  Play(2);
  m->KillAll({0});
  m->Run(0.5);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Count(i, "checking end"), 1u) << i;
    EXPECT_EQ(Count(i, "yaşıyan var"), 1u) << i;
    EXPECT_EQ(Count(i, "Chekegingg"), 0u) << i;
    EXPECT_EQ(Count(i, "day ended"), 0u) << i;
  }
}

TEST_F(JudgeTest, WhenEverybodyIsDeadTheHostEndsTheDayForAll) {
  Play(2);
  m->KillAll({0, 1});
  // Waits on the guest's log, because the host ends the day and the guest has to hear of it.
  ASSERT_TRUE(m->UntilLog(1, "day ended"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Count(i, "Chekegingg"), 1u) << i;
    EXPECT_EQ(Count(i, "day ended"), 1u) << i;
  }
  ASSERT_TRUE(m->UntilDayStarts(2, 1));
}

TEST_F(JudgeTest, AGuestThatFindsNobodyAliveSendsNothing) {
  Play(2);
  // Sets the property without a death, so no check starts by itself; the host's count of "checking
  // end" stays 0. The guest's judge is then called by hand, inside the guest's World scope.
  m->SetLive(0, false);
  m->SetLive(1, false);
  m->Run(0.2);
  {
    World::Scope scope(&m->world(1));
    m->judge(1)->CheckFinish();
  }
  m->Run(0.5);
  EXPECT_EQ(Count(1, "Chekegingg"), 1u);
  EXPECT_EQ(Count(0, "checking end"), 0u);
  EXPECT_EQ(Count(0, "day ended") + Count(1, "day ended"), 0u);
  EXPECT_EQ(m->director(0)->currentDay, 1);
}

TEST_F(JudgeTest, APlayerWithoutIsLiveKeepsNoDayAlive) {
  Play(2);
  {
    World::Scope scope(&m->world(1));
    m->client(1).SetLocalPlayerProperties({{"isLive", Value()}});  // removes the key
  }
  // Gives the removal time to reach the host, whose view the next line reads.
  m->Run(0.2);
  ASSERT_FALSE(m->IsLive(0, 1).has_value());
  m->KillAll({0});
  ASSERT_TRUE(m->UntilLog(0, "day ended"));
  EXPECT_EQ(Count(0, "prop yo"), 1u);
  EXPECT_EQ(Count(0, "Chekegingg"), 1u);
}

TEST_F(JudgeTest, TheLastLivingPlayerLeavingEndsTheDay) {
  Play(3);
  m->KillAll({0, 1});
  m->Run(0.2);
  EXPECT_EQ(Count(0, "yaşıyan var"), 1u);
  ASSERT_TRUE(m->client(2).LeaveRoom());
  ASSERT_TRUE(m->UntilLog(1, "day ended"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(m->log(i).Contains("ONPLAYERLEFTSS çağrıldı. Player: player2")) << i;
    EXPECT_EQ(Count(i, "Biri çıktı, CheckFinish çağrılıyor."), 1u) << i;
  }
  EXPECT_EQ(Count(0, "day ended"), 1u);
}

TEST_F(JudgeTest, IsAnyoneAliveBoolIsTrueWhenNobodyIsAlive) {
  Play(2);
  // The result is the reverse of what the method's name suggests: {true, false} gives false and
  // {false, false} gives true. A missing key counts as not alive, so {false, nullopt} gives true
  // as well.
  struct Case {
    std::optional<bool> host, guest;
    bool expected;
  } cases[] = {
      {true, false, false},
      {false, true, false},
      {false, false, true},
      {false, std::nullopt, true},
      {std::nullopt, std::nullopt, true},
  };
  for (const auto& c : cases) {
    // Index 0 is the host and 1 the guest; each client writes its own property inside its own
    // world.
    int i = 0;
    for (const auto& live : {c.host, c.guest}) {
      World::Scope scope(&m->world(i));
      m->client(i).SetLocalPlayerProperties({{"isLive", live ? Value(*live) : Value()}});
      ++i;
    }
    m->Run(0.2);
    EXPECT_EQ(m->judge(0)->isAnyoneAliveBool(), c.expected);
    EXPECT_EQ(m->judge(1)->isAnyoneAliveBool(), c.expected);
  }
}

TEST(SecondJudgeTest, ASecondJudgeInTheSceneRemovesItself) {
  MapOptions o;
  o.judges = 2;
  Match m(1, o);
  m.Host(3);
  m.Start();
  ASSERT_TRUE(m.UntilDayStarts(1, 2));
  auto judges = m.world(0).FindObjectsOfType<GameManager>();
  ASSERT_EQ(judges.size(), 1u);
  EXPECT_EQ(judges[0]->object()->transform()->GetSiblingIndex(), 1);  // the scene's first
  {
    World::Scope scope(&m.world(0));
    EXPECT_EQ(GameManager::instance(), judges[0]);
  }
  // A single "checking end" for this death shows that just one judge reacted.
  m.DeathPlayedOut();
  EXPECT_EQ(m.log(0).Count("checking end"), 1u);
}

}  // namespace
}  // namespace hollow::test

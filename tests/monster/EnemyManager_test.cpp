/*
 * Runs whole matches and gives the monster spawner input it can't satisfy: a view ID with no
 * monster behind it and day indices out of range. Results are read from each client's log and from
 * the objects tagged "Enemy".
 */
#include <gtest/gtest.h>

#include "monster/EnemyManager.h"
#include "session/MatchFixture.h"

namespace hollow::test {
namespace {

TEST(EnemyManagerTest, AMonsterThatIsNotThereIsReportedEverywhere) {
  Match m(2);
  m.Host(1);
  m.Join(1);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(1, true));
  m.Run(0.2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(m.log(i).Contains("Enemy stats set successfully.")) << i;
    EXPECT_TRUE(m.world(i).FindObjectOfType<EnemyManager>()->currentEnemy) << i;
  }
  {
    // Sent once from the host's world to all, so each client must log the failure exactly once.
    World::Scope scope(&m.world(0));
    m.world(0).FindObjectOfType<EnemyManager>()->PV->RPC("SetEnemyStats", net::RpcTarget::All, 999);
  }
  m.Run(0.2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(m.log(i).Contains("SETENEMYSTATS called with viewID: 999")) << i;
    EXPECT_EQ(m.log(i).Count("Enemy object not found with the provided viewID."), 1u) << i;
  }
}

TEST(EnemyManagerTest, ADayWithoutMonsterSpawnPointSpawnsNoMonster) {
  Match m(1);
  m.Host(2);
  m.Start();
  ASSERT_TRUE(m.UntilGameStarted(0, true));
  World::Scope scope(&m.world(0));
  auto* spawner = m.world(0).FindObjectOfType<EnemyManager>();
  EXPECT_EQ(m.world(0).FindGameObjectsWithTag("Enemy").size(), 1u);
  // 5 is one past the last index and -1 one before the first, so both ends of the range are
  // checked.
  spawner->CreateEnemy(5);  // five spawn points: days 0..4
  spawner->CreateEnemy(-1);
  EXPECT_EQ(m.log(0).Count("no monster spawn point for day index"), 2u);
  m.Run(0.1);
  // The previous monster goes first, whatever the new spawn finds.
  EXPECT_EQ(m.world(0).FindGameObjectsWithTag("Enemy").size(), 0u);
}

}  // namespace
}  // namespace hollow::test

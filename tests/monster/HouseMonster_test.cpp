// The monster's points in House: every patrol point and day spawn point stands on the
// navigation mesh, and from each day's spawn point the monster can walk to every
// patrol point and to every player spawn point of that day.

#include <gtest/gtest.h>

#include <string>

#include "monster/EnemyManager.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavWorld.h"
#include "session/DayTransforms.h"
#include "session/PlayerManager.h"

namespace hollow::test {
namespace {

TEST(HouseMonsterTest, TheMonsterReachesEveryPatrolPointAndThePlayersOfItsDay) {
  World world;
  World::Scope scope(&world);
  NavWorld::Of(world);  // bakes the scene when it loads
  ASSERT_TRUE(world.scenes().LoadScene("House"));
  world.Step(0.02f);
  world.Step(0.02f);
  const NavMesh* mesh = NavWorld::Of(world).mesh();
  ASSERT_TRUE(mesh);
  auto* enemies = world.FindObjectOfType<EnemyManager>();
  auto* director = world.FindObjectOfType<PlayerManager>();
  ASSERT_TRUE(enemies && director);
  ASSERT_EQ(enemies->daySpawnPoints.size(), director->playerSpawnPoints.size());
  for (const Ref<Transform>& p : enemies->patrolPoints)
    EXPECT_TRUE(mesh->SamplePosition(p->position(), 0.5f)) << p->object()->name();
  for (size_t d = 0; d < enemies->daySpawnPoints.size(); ++d) {
    Vec3 from = enemies->daySpawnPoints[d]->position();
    EXPECT_TRUE(mesh->SamplePosition(from, 0.5f)) << "day " << d + 1;
    for (const Ref<Transform>& p : enemies->patrolPoints) {
      NavPath path = mesh->CalculatePath(from, p->position());
      EXPECT_EQ(path.status, NavPathStatus::Complete)
          << "day " << d + 1 << " to " << p->object()->name();
    }
    for (const Ref<Transform>& s : director->playerSpawnPoints[d]->spawnPoints) {
      NavPath path = mesh->CalculatePath(from, s->position());
      EXPECT_EQ(path.status, NavPathStatus::Complete)
          << "day " << d + 1 << " to " << s->object()->name();
    }
  }
}

}  // namespace
}  // namespace hollow::test

// The monster's points in House: every patrol point and day spawn point stands on the
// navigation mesh, and from each day's spawn point the monster can walk to every
// patrol point and to every player spawn point of that day.

#include <gtest/gtest.h>

#include <string>

#include "monster/EnemyAI.h"
#include "monster/EnemyManager.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/CapsuleCollider.h"
#include "player/PlayerController.h"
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

// The garage's chaser walks its loop on the mesh and, once the match has made the
// local character, runs at it when it comes into view.
TEST(HouseMonsterTest, TheGarageChaserFindsTheLocalCharacterAndChasesIt) {
  World world;
  World::Scope scope(&world);
  NavWorld::Of(world);
  ASSERT_TRUE(world.scenes().LoadScene("House"));
  world.Step(0.02f);
  const NavMesh* mesh = NavWorld::Of(world).mesh();
  auto* chaser = world.FindObjectOfType<EnemyAI>();
  auto* director = world.FindObjectOfType<PlayerManager>();
  ASSERT_TRUE(mesh && chaser && director);
  ASSERT_EQ(chaser->Targets.size(), 4u);
  for (size_t k = 0; k < chaser->Targets.size(); ++k) {
    Vec3 from = chaser->Targets[k]->position();
    Vec3 to = chaser->Targets[(k + 1) % chaser->Targets.size()]->position();
    EXPECT_EQ(mesh->CalculatePath(from, to).status, NavPathStatus::Complete) << k;
  }
  EXPECT_FALSE(chaser->Player);
  Object* character = world.CreateObject("Player");
  character->setTag("Player");
  character->transform()->setPosition({16.5f, 1, -6.9f});  // ahead of it, along the south wall
  character->AddComponent<CapsuleCollider>()->radius = 0.4f;
  director->CurrentPlayerController = character->AddComponent<PlayerController>();
  Vec3 start = chaser->transform()->position();
  for (int k = 0; k < 30; ++k) world.Step(1.0f / 60);
  EXPECT_EQ(chaser->Player.get(), character);
  EXPECT_TRUE(chaser->_isChasing);
  EXPECT_LT(math::Distance(chaser->Agent->destination(), character->transform()->position()), 1.5f);
  for (int k = 0; k < 30; ++k) world.Step(1.0f / 60);
  Vec3 now = chaser->transform()->position();
  EXPECT_LT(math::Distance(now, {16.5f, 0, -6.9f}), math::Distance(start, {16.5f, 0, -6.9f}));
}

}  // namespace
}  // namespace hollow::test

/*
 * Puts one chaser, its vision cone and a player in a small baked world, moves the player or a
 * wall, steps frames and reads what the chaser decided. The shared fixture starts with the player
 * out of sight, so a chase begins only after a test moves it closer. Checks cover the cone's mesh,
 * the sighting verdict with and without drawing, and how a chase ends, by distance or by a taunt
 * and cool-down. The last test needs no world and checks the steps of a direction value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "monster/EnemyAI.h"
#include "monster/Eyes.h"
#include "monster/NavmeshAnimator.h"
#include "platform/engine/World.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "player/PlayerController.h"
#include "session/PlayerManager.h"

namespace hollow::test {
namespace {

constexpr float kFrame = 1.0f / 60;

// A chaser at the origin facing +z with its cone, two waypoints and a player.
class Chaser : public ::testing::Test {
 protected:
  void SetUp() override {
    NavGeometry floor;
    // The top of the slab is y = 0, the height of the chaser and its waypoints. It reaches 30 m
    // each way, so the far player positions used here (z = 25 and z = -28) still lie over the
    // mesh.
    floor.AddBox({-30, -0.2f, -30}, {30, 0, 30});
    ASSERT_TRUE(NavWorld::Of(world).Bake(floor));
    player = world.CreateObject("Player");
    player->setTag("Player");
    player->transform()->setPosition({0, 1, 25});
    player->AddComponent<CapsuleCollider>()->radius = 0.4f;
    Object* o = world.CreateObject("Chaser");
    agent = o->AddComponent<NavMeshAgent>();
    agent->speed = 4;
    ai = o->AddComponent<EnemyAI>();
    ai->Agent = agent;
    ai->Player = player;
    // Sits between the distances the tests use: a player 6 m ahead is chased, one 28 m behind is
    // too far.
    ai->_MaxChaseDist = 15;
    ai->_ChaseDelay = 4;
    for (float x : {-3.0f, 3.0f}) {
      Object* w = world.CreateObject("Waypoint");
      w->transform()->setPosition({x, 0, 0});
      ai->Targets.emplace_back(w->transform());
    }
    Object* eyesObject = world.CreateObject("Eyes", o->transform());
    eyesObject->transform()->setLocalPosition({0, 1, 0});
    eyes = eyesObject->AddComponent<Eyes>();
    // The link goes both ways: the cone reports to the brain through AI, and the brain hides or
    // shows the cone's object through Eyes.
    eyes->AI = ai;
    eyes->VisionRange = 10;
    ai->Eyes = eyesObject;
  }
  void Frames(int n) {
    for (int k = 0; k < n; ++k) world.Step(kFrame);
  }

  World world;
  Object* player = nullptr;
  NavMeshAgent* agent = nullptr;
  EnemyAI* ai = nullptr;
  Eyes* eyes = nullptr;
};

TEST_F(Chaser, TheConeHasItsRaysFromMinusToPlusHalfTheAngle) {
  Frames(1);
  const Mesh& mesh = eyes->VisionConeMesh;
  // One apex plus 120 ray ends; each neighbouring pair of rays closes a triangle with the apex,
  // which gives 119.
  ASSERT_EQ(mesh.vertices.size(), 121u);
  EXPECT_EQ(mesh.vertices[0].position, Vec3(0));
  EXPECT_EQ(mesh.triangleCount(), 119u);
  // Degrees from +z toward +x, so the first ray is at -45 and the last at +45.
  auto yaw = [&](size_t v) {
    Vec3 p = mesh.vertices[v].position;
    return std::atan2(p.x, p.z) * math::kRad2Deg;
  };
  EXPECT_NEAR(yaw(1), -45, 1e-3);
  EXPECT_NEAR(yaw(120), 45, 1e-3);
  EXPECT_NEAR(yaw(2) - yaw(1), 90.0f / 119, 1e-3);
  // Vertex 60 is next to the middle: -45 + 59 * 90 / 119 is about -0.4 degrees.
  EXPECT_NEAR(math::Magnitude(mesh.vertices[60].position), 10, 1e-3);  // nothing in range
  EXPECT_EQ(mesh.indices[0], 0u);
  EXPECT_EQ(mesh.indices[1], 1u);
  EXPECT_EQ(mesh.indices[2], 2u);
}

TEST_F(Chaser, AWallShortensTheRaysAndHidesThePlayer) {
  Object* wall = world.CreateObject("Wall");
  wall->transform()->setPosition({0, 1, 4});
  wall->AddComponent<BoxCollider>()->size = {30, 3, 0.3f};
  player->transform()->setPosition({0, 1, 6});
  Frames(2);
  EXPECT_FALSE(ai->_isChasing);
  // The wall is 0.3 thick and centred on z = 4, so its near face is at 3.85.
  EXPECT_NEAR(math::Magnitude(eyes->VisionConeMesh.vertices[60].position), 3.85f, 0.05f);
  world.Destroy(wall);
  Frames(2);
  EXPECT_TRUE(ai->_isChasing);
  Frames(1);
  EXPECT_FALSE(ai->Eyes->activeSelf());  // blind and hidden during the chase
}

TEST_F(Chaser, UndrawnTheConeStillStartsTheChaseAtTheEdgesOfItsReachAndAngle) {
  world.SetDrawn(false);
  Frames(2);  // the player 25 m away
  EXPECT_FALSE(ai->_isChasing);
  Object* wall = world.CreateObject("Wall");
  wall->transform()->setPosition({0, 1, 4});
  wall->AddComponent<BoxCollider>()->size = {30, 3, 0.3f};
  player->transform()->setPosition({0, 1, 6});
  Frames(2);
  EXPECT_FALSE(ai->_isChasing);  // near, but behind the wall
  world.Destroy(wall);
  // About the edges of the reach (10 m) and of the angle (45 degrees either side), and
  // at a slant across them: the verdict is the drawn cone's.
  int seen = 0, unseen = 0;
  for (float x = -8.5f; x <= 8.5f; x += 0.85f)
    for (float z = 4; z <= 11; z += 0.7f) {
      SCOPED_TRACE(testing::PrintToString(x) + ", " + testing::PrintToString(z));
      player->transform()->setPosition({x, 1, z});
      bool verdict[2];
      // Both verdicts are taken at the same spot. The flag is cleared after each frame, so the
      // second verdict can't be left over from the first.
      for (bool drawn : {true, false}) {
        world.SetDrawn(drawn);
        Frames(1);
        verdict[drawn] = ai->_isChasing;
        ai->_isChasing = false;
      }
      EXPECT_EQ(verdict[false], verdict[true]);
      (verdict[true] ? seen : unseen) += 1;
    }
  // Without enough of both outcomes, the comparison could pass on a sweep that never crossed an
  // edge.
  EXPECT_GT(seen, 5);
  EXPECT_GT(unseen, 20);
  world.SetDrawn(false);
  eyes->VisionConeMesh.vertices.clear();
  Frames(1);
  EXPECT_TRUE(eyes->VisionConeMesh.vertices.empty());  // nothing is drawn, nothing built
}

TEST_F(Chaser, AChaseTooLongIsGivenUpAtOnceWithoutTauntOrCoolDown) {
  player->transform()->setPosition({0, 1, 6});
  Frames(2);
  ASSERT_TRUE(ai->_isChasing);
  // About 28 m to walk against a limit of 15.
  player->transform()->setPosition({0, 1, -28});  // far behind along the path
  Frames(3);
  EXPECT_FALSE(ai->_isChasing);
  EXPECT_TRUE(world.log().Contains("cok uzak"));
  EXPECT_FALSE(ai->taunting());
  EXPECT_TRUE(ai->_CanChase);
}

TEST_F(Chaser, ReachingThePlayerTauntsOnceThenCoolsDownBlind) {
  Animator* anim = ai->object()->AddComponent<Animator>();
  ai->anim = anim;
  player->transform()->setPosition({0, 1, 3});
  Frames(2);
  ASSERT_TRUE(ai->_isChasing);
  // Gives up after 300 frames, 5 seconds, so a chaser that never arrives fails the next assertion
  // instead of hanging.
  for (int k = 0; k < 300 && !ai->taunting(); ++k) Frames(1);
  ASSERT_TRUE(ai->taunting());
  EXPECT_TRUE(anim->GetTrigger("Taunt"));
  EXPECT_FALSE(ai->_CanChase);
  Frames(static_cast<int>(2.8f / kFrame));
  EXPECT_FALSE(ai->taunting());
  EXPECT_FALSE(ai->_isChasing);
  EXPECT_FALSE(ai->_CanChase);  // cooling down: the cone stays hidden
  EXPECT_FALSE(ai->Eyes->activeSelf());
  // Now 2.8 + 1.5 = 4.3 seconds after the taunt was noticed, past the _ChaseDelay of 4.
  Frames(static_cast<int>(1.5f / kFrame));
  EXPECT_TRUE(ai->_CanChase);
  EXPECT_TRUE(ai->Eyes->activeSelf());
}

// A chaser placed in a scene has no player to point at: it takes the local
// character once the match has made one, and chases it.
TEST_F(Chaser, AnEmptyPlayerBecomesTheLocalCharacterOnceThereIsOne) {
  World::Scope scope(&world);
  ai->Player = nullptr;
  player->transform()->setPosition({0, 1, 6});
  PlayerManager* director = world.CreateObject("Director")->AddComponent<PlayerManager>();
  // Several frames without a character, so a message repeated per frame would show in the count.
  Frames(3);
  EXPECT_FALSE(ai->Player);
  EXPECT_EQ(world.log().Count("no local character yet"), 1u);  // once, not every frame
  auto* local = player->AddComponent<PlayerController>();
  director->CurrentPlayerController = local;
  Frames(2);
  EXPECT_EQ(ai->Player.get(), player);
  ASSERT_TRUE(ai->_isChasing);
  Frames(1);
  EXPECT_NEAR(agent->destination().z, 6, 0.5f);
  EXPECT_EQ(world.log().Count("no local character yet"), 1u);
}

// Each threshold belongs to the step it opens: 22.4 still gives 0, while 22.5 gives 0.5. The
// values don't rise with the angle: after 1 comes -0.5, then -1 up to 180.
TEST(NavmeshAnimatorTest, TheDirectionSteps) {
  const struct {
    float degrees, y;
  } cases[] = {{0, 0},          {22.4f, 0},   {22.5f, 0.5f}, {67.5f, 1},
               {112.5f, -0.5f}, {157.5f, -1}, {180, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(NavmeshAnimator::DirectionValue(c.degrees), c.y) << c.degrees;
}

}  // namespace
}  // namespace hollow::test

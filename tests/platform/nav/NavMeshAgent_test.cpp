/*
 * Drives a navigation agent over a small baked level with a wall and a raised platform, stepping
 * the World frame by frame and checking where the agent is, how fast it moves and what it reports
 * about its path. The fixture bakes the level, spawns one agent on it and offers helpers to step
 * until a condition holds. A destination is only accepted by the call; the path itself is found in
 * a later step, so tests step at least once before they look at it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "NavTestMaps.h"
#include "platform/engine/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavWorld.h"

namespace hollow::test {
namespace {

constexpr float kFrame = 1.0f / 60;

// Height is left out because the agent's y may be slightly off the floor's; tests check it
// separately with a wider tolerance.
float FlatDistance(Vec3 a, Vec3 b) {
  return glm::length(Vec3(a.x - b.x, 0, a.z - b.z));
}

float FlatSpeed(Vec3 v) {
  return glm::length(Vec3(v.x, 0, v.z));
}

class NavMeshAgentTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so tests may take the mesh and the
  // agent's place on it for granted.
  void SetUp() override {
    ASSERT_TRUE(nav.Bake(TestLevel()));
    agent = Spawn({0, 0, -5});
    ASSERT_TRUE(agent->isOnNavMesh());
  }

  NavMeshAgent* Spawn(Vec3 at) {
    Object* o = world.CreateObject("Walker");
    // Set before the component is added, because the agent takes its place on the mesh from this
    // position without waiting for a frame.
    o->transform()->setPosition(at);
    return o->AddComponent<NavMeshAgent>();
  }
  Vec3 Position() const { return agent->transform()->position(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  /// Steps until `done` holds; false when `seconds` of frames did not get there.
  bool RunUntil(const std::function<bool()>& done, float seconds,
                const std::function<void()>& eachFrame = {}) {
    // The limit is counted in frames, about 1200 for 20 seconds. A step always comes before the
    // first look at the condition, and eachFrame also sees the frame in which it comes true.
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      world.Step(kFrame);
      if (eachFrame) eachFrame();
      if (done()) return true;
    }
    return false;
  }
  // Having no path is not enough: just after SetDestination there is none yet either, and the
  // pending flag tells the two apart. It also holds for an agent that was never sent anywhere.
  bool Arrived() const { return !agent->pathPending() && !agent->hasPath(); }

  World world;
  // Declared after world, which it is fetched from.
  NavWorld& nav = NavWorld::Of(world);
  NavMeshAgent* agent = nullptr;
};

TEST_F(NavMeshAgentTest, WalksAroundTheWallToTheDestinationAndStops) {
  const Vec3 goal(0, 0, 5);
  ASSERT_TRUE(agent->SetDestination(goal));
  // The request is queued. Until a step answers it there is no path, and the distance left is
  // infinite, not zero, so it cannot be taken for an arrival.
  EXPECT_TRUE(agent->pathPending());
  EXPECT_FALSE(agent->hasPath());
  EXPECT_TRUE(std::isinf(agent->remainingDistance()));

  world.Step(kFrame);
  EXPECT_FALSE(agent->pathPending());
  EXPECT_TRUE(agent->hasPath());
  EXPECT_EQ(agent->pathStatus(), NavPathStatus::Complete);
  // The straight line from z = -5 to z = 5 is only 10 long, so more than 14 means a detour.
  EXPECT_GT(agent->remainingDistance(), 14.0f);  // around the wall, not through it
  EXPECT_EQ(agent->destination(), goal);

  float topSpeed = 0;
  bool crossedWall = false;
  ASSERT_TRUE(RunUntil([&] { return Arrived(); }, 20,
                       [&] {
                         topSpeed = std::max(topSpeed, FlatSpeed(agent->velocity()));
                         Vec3 p = Position();
                         // The wall is a rectangle centred on the origin; being inside both half
                         // extents means being in it.
                         if (std::abs(p.x) < kWallHalfLength && std::abs(p.z) < kWallHalfThickness)
                           crossedWall = true;
                       }));
  EXPECT_FALSE(crossedWall);
  EXPECT_LE(topSpeed, agent->speed + 1e-3f);
  // Paired with the upper limit, this shows that the agent does reach its full speed of 3.5 on the
  // way.
  EXPECT_GT(topSpeed, agent->speed - 0.1f);
  EXPECT_LT(agent->remainingDistance(), 0.05f);
  EXPECT_LT(FlatDistance(Position(), goal), 0.05f);
  EXPECT_NEAR(Position().y, 0, 0.2f);
  EXPECT_EQ(agent->velocity(), Vec3(0));

  Vec3 stoppedAt = Position();
  Frames(60);
  // Compared exactly: once it has arrived, the agent must not drift at all.
  EXPECT_EQ(Position(), stoppedAt);
  EXPECT_EQ(agent->pathStatus(), NavPathStatus::Complete);
}

TEST_F(NavMeshAgentTest, HaltsAtTheStoppingDistance) {
  for (float stop : {0.5f, 2.0f}) {
    // The previous round ended near the goal, so each one starts again from the same spot.
    ASSERT_TRUE(agent->Warp({0, 0, -5}));
    agent->stoppingDistance = stop;
    const Vec3 goal(-8, 0, -5);
    ASSERT_TRUE(agent->SetDestination(goal));
    ASSERT_TRUE(RunUntil([&] { return Arrived(); }, 10)) << stop;
    // The distance is still measured to the goal itself. Of the 8 metres the agent walks 7.5 or 6,
    // and 0.5 or 2 stay left over.
    EXPECT_NEAR(agent->remainingDistance(), stop, 0.05f);
    EXPECT_NEAR(FlatDistance(Position(), goal), stop, 0.05f);
    Vec3 at = Position();
    Frames(30);
    EXPECT_EQ(Position(), at);
  }
}

TEST_F(NavMeshAgentTest, AutoBrakingSlowsDownBeforeTheEnd) {
  for (bool braking : {true, false}) {
    ASSERT_TRUE(agent->Warp({3, 0, -3}));
    agent->autoBraking = braking;
    const Vec3 goal(-8, 0, -3);
    ASSERT_TRUE(agent->SetDestination(goal));
    // -1 means not sampled yet, so only the first frame with less than 0.1 left is kept.
    float speedNearEnd = -1;
    ASSERT_TRUE(RunUntil([&] { return Arrived(); }, 10,
                         [&] {
                           float left = agent->remainingDistance();
                           if (agent->hasPath() && left < 0.1f && speedNearEnd < 0)
                             speedNearEnd = FlatSpeed(agent->velocity());
                         }));
    if (braking) {
      // At the default acceleration of 8 the speed from which it can still stop in 0.1 m is sqrt(2
      // * 8 * 0.1), about 1.26, well below half of 3.5.
      EXPECT_LT(speedNearEnd, 0.5f * agent->speed);
    } else {
      // At 3.5 a frame covers about 0.058 m, so at least one frame falls inside the last 0.1 m and
      // catches the agent at full speed.
      EXPECT_NEAR(speedNearEnd, agent->speed, 1e-3f);
    }
    EXPECT_LT(FlatDistance(Position(), goal), 0.05f);  // no overrun either way
  }
}

TEST_F(NavMeshAgentTest, AcceleratesAndTurnsAtItsRates) {
  agent->acceleration = 2;
  agent->angularSpeed = 90;
  ASSERT_TRUE(agent->SetDestination({-8, 0, -5}));  // to its left; it faces +z
  Frames(30);                                       // half a second
  // Half a second at 2 per second squared gives a speed of 1.
  EXPECT_NEAR(FlatSpeed(agent->velocity()), 1.0f, 0.05f);
  float turned = math::Angle(math::Forward(), agent->transform()->forward());
  EXPECT_GT(turned, 40.0f);
  // Half a second at 90 degrees a second gives 45, with a little room for rounding.
  EXPECT_LE(turned, 45.0f + 0.5f);
  Frames(60);
  // After 1.5 seconds the rate would allow 135 degrees, but the turn needs only 90, so it must end
  // facing -x without overshooting.
  EXPECT_NEAR(math::Angle(Vec3(-1, 0, 0), agent->transform()->forward()), 0, 1.0f);
}

TEST_F(NavMeshAgentTest, IsStoppedHaltsOnThePathAndClearingItResumes) {
  const Vec3 goal(0, 0, 5);
  ASSERT_TRUE(agent->SetDestination(goal));
  Frames(60);
  agent->isStopped = true;
  // Braking from 3.5 at 8 takes about 0.44 s, so a second is ample to come to rest.
  Frames(60);
  EXPECT_EQ(agent->velocity(), Vec3(0));
  Vec3 heldAt = Position();
  float left = agent->remainingDistance();
  Frames(60);
  EXPECT_EQ(Position(), heldAt);
  EXPECT_TRUE(agent->hasPath());
  // Stopping keeps the path and the distance left on it, which is what lets the walk resume
  // without a new SetDestination.
  EXPECT_FLOAT_EQ(agent->remainingDistance(), left);
  EXPECT_GT(left, 5.0f);

  agent->isStopped = false;
  ASSERT_TRUE(RunUntil([&] { return Arrived(); }, 20));
  EXPECT_LT(FlatDistance(Position(), goal), 0.05f);
}

TEST_F(NavMeshAgentTest, NewDestinationIsPendingWhileTheOldPathIsFollowed) {
  ASSERT_TRUE(agent->SetDestination({8, 0, -5}));
  Frames(30);
  float left = agent->remainingDistance();
  Vec3 before = Position();
  ASSERT_TRUE(agent->SetDestination({-8, 0, -8}));
  // Both hold at once here: the new request waits while the old path is still being walked.
  EXPECT_TRUE(agent->pathPending());
  EXPECT_TRUE(agent->hasPath());
  EXPECT_FLOAT_EQ(agent->remainingDistance(), left);  // the old path's, still known
  world.Step(kFrame);
  EXPECT_FALSE(agent->pathPending());
  // Measured from where the agent stood before the step; the 0.3 allows for the ground it covers
  // during that step.
  EXPECT_GT(agent->remainingDistance(), FlatDistance(before, {-8, 0, -8}) - 0.3f);
  EXPECT_LT(agent->steeringTarget().x, Position().x);  // now heading the other way
}

TEST_F(NavMeshAgentTest, SteeringTargetIsTheNextCorner) {
  ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
  world.Step(kFrame);
  Vec3 corner = agent->steeringTarget();
  EXPECT_GT(std::abs(corner.x), kWallHalfLength);  // the wall's end, not the goal
  // Still on the starting side of the wall, so this is the near corner of the detour.
  EXPECT_LT(corner.z, 0);
  std::vector<Vec3> corners = agent->pathCorners();
  ASSERT_GE(corners.size(), 4u);
  // Index 0 is where the path begins, so the corner being steered for is the second one.
  EXPECT_EQ(corners[1], corner);
  EXPECT_LT(FlatDistance(corners.back(), {0, 0, 5}), 0.05f);
}

TEST_F(NavMeshAgentTest, UnreachableDestinationGivesPartialPathToTheNearestEdge) {
  // The top of the platform is a spot on the level that no route leads up to.
  ASSERT_TRUE(agent->SetDestination({7, kPlatformHeight, -7}));
  ASSERT_TRUE(RunUntil([&] { return Arrived(); }, 20));
  EXPECT_EQ(agent->pathStatus(), NavPathStatus::Partial);
  // The agent ends close to the platform but not against it, as the mesh keeps some distance from
  // obstacles.
  EXPECT_GT(DistanceToPlatform(Position()), 0.3f);
  EXPECT_LT(DistanceToPlatform(Position()), 1.0f);
  EXPECT_NEAR(Position().y, 0, 0.2f);
}

TEST_F(NavMeshAgentTest, SetDestinationFailsWhenNoPathCanBeHad) {
  // Three ways to have no target: beyond the level, far above the floor, and not a number. Each is
  // refused at once and leaves nothing pending.
  EXPECT_FALSE(agent->SetDestination({0, 0, 60}));
  EXPECT_FALSE(agent->SetDestination({0, 40, -5}));
  EXPECT_FALSE(agent->SetDestination({std::numeric_limits<float>::quiet_NaN(), 0, 0}));
  EXPECT_FALSE(agent->pathPending());
  EXPECT_FALSE(agent->hasPath());

  // An agent too far from any mesh is not on it, and says so once.
  NavMeshAgent* lost = Spawn({50, 0, 50});
  EXPECT_FALSE(lost->isOnNavMesh());
  EXPECT_FALSE(lost->SetDestination({0, 0, 5}));
  EXPECT_FALSE(lost->SetDestination({0, 0, 5}));
  // Two refused calls, but a single message.
  EXPECT_EQ(world.log().Count("is not on a navigation mesh"), 1u);
  // An agent without a mesh is left where it was put and not pulled to the nearest one.
  EXPECT_EQ(lost->transform()->position(), Vec3(50, 0, 50));
}

TEST_F(NavMeshAgentTest, WarpMovesAtOnceAndDropsThePath) {
  ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
  Frames(20);
  ASSERT_TRUE(agent->Warp({5, 0.7f, 5}));
  EXPECT_LT(FlatDistance(Position(), {5, 0, 5}), 1e-3f);
  EXPECT_NEAR(Position().y, 0, 0.2f);  // on the floor, not in the air
  EXPECT_FALSE(agent->hasPath());
  EXPECT_FALSE(agent->pathPending());
  EXPECT_EQ(agent->velocity(), Vec3(0));
  // Further frames would show any speed or path that survived the warp.
  Frames(10);
  EXPECT_LT(FlatDistance(Position(), {5, 0, 5}), 1e-3f);

  // A warp to a place without mesh fails and changes nothing: the agent keeps its spot and its
  // hold on the mesh.
  EXPECT_FALSE(agent->Warp({40, 0, 40}));
  EXPECT_LT(FlatDistance(Position(), {5, 0, 5}), 1e-3f);
  EXPECT_TRUE(agent->isOnNavMesh());
}

TEST_F(NavMeshAgentTest, WrittenVelocityMovesTheAgentThatWay) {
  agent->setVelocity({2, 0, 0});
  EXPECT_EQ(agent->velocity(), Vec3(2, 0, 0));
  world.Step(0.1f);
  // 2 metres a second for 0.1 s makes 0.2 m, so the written velocity is used in full for that step
  // before braking sets in.
  EXPECT_NEAR(Position().x, 0.2f, 1e-3f);
  EXPECT_NEAR(Position().z, -5, 1e-3f);
  // Without a path it brakes to rest at its acceleration afterwards.
  ASSERT_TRUE(RunUntil([&] { return agent->velocity() == Vec3(0); }, 1));
  EXPECT_GT(Position().x, 0.2f);
  // Braking from 2 at 8 takes 0.25 s and 2 * 2 / (2 * 8) = 0.25 m, ending near 0.45.
  EXPECT_LT(Position().x, 0.6f);

  // Into the wall: it stays on the mesh, held off the wall.
  ASSERT_TRUE(agent->Warp({0, 0, -1.5f}));
  // 30 for 0.1 s would be 3 metres and carry the agent to z = 1.5, beyond the wall.
  agent->setVelocity({0, 0, 30});
  world.Step(0.1f);
  EXPECT_LT(Position().z, -kWallHalfThickness - 0.4f);
}

TEST_F(NavMeshAgentTest, FollowsATransformMovedFromOutside) {
  ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
  Frames(10);
  agent->transform()->setPosition({3, 0, 4});
  world.Step(kFrame);
  EXPECT_LT(FlatDistance(agent->nextPosition(), {3, 0, 4}), 0.1f);
  // From (3, 4) to (0, 5) is about 3.2, so the path was worked out afresh from the new spot and no
  // longer leads round the wall.
  EXPECT_LT(agent->remainingDistance(), 4.0f);  // straight on from there
  ASSERT_TRUE(RunUntil([&] { return Arrived(); }, 5));
  EXPECT_LT(FlatDistance(Position(), {0, 0, 5}), 0.05f);
}

TEST_F(NavMeshAgentTest, RebakePlacesAgentsAgainAndAsksTheirPathAgain) {
  ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
  Frames(30);
  ASSERT_TRUE(nav.Bake(TestLevel(1)));  // the level raised by a metre
  // No step since the bake: agents are placed on the new mesh inside Bake, while their path waits
  // for the next step.
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_NEAR(Position().y, 1, 0.2f);
  EXPECT_TRUE(agent->pathPending());
  ASSERT_TRUE(RunUntil([&] { return Arrived(); }, 20));
  EXPECT_LT(FlatDistance(Position(), {0, 0, 5}), 0.05f);
  EXPECT_NEAR(Position().y, 1, 0.2f);

  nav.Clear();
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->SetDestination({0, 0, -5}));
  Frames(5);
  // Without a mesh the agent stays where it had arrived and does not fall or jump.
  EXPECT_LT(FlatDistance(Position(), {0, 0, 5}), 0.05f);
}

TEST_F(NavMeshAgentTest, DisabledAgentLeavesTheMeshAndReturnsWhenEnabled) {
  ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
  Frames(10);
  agent->setEnabled(false);
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->hasPath());
  // Off the mesh a request is refused and not saved up for later.
  EXPECT_FALSE(agent->SetDestination({0, 0, 5}));
  agent->setEnabled(true);
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_TRUE(agent->SetDestination({0, 0, 5}));
}

TEST(NavMeshAgentFieldsTest, DesignerFieldsAreSetByExactName) {
  World world;
  auto* agent = world.CreateObject("A")->AddComponent<NavMeshAgent>();
  EXPECT_FLOAT_EQ(agent->speed, 3.5f);
  EXPECT_FLOAT_EQ(agent->angularSpeed, 120);
  EXPECT_FLOAT_EQ(agent->acceleration, 8);
  EXPECT_FLOAT_EQ(agent->stoppingDistance, 0);
  EXPECT_TRUE(agent->autoBraking);
  EXPECT_TRUE(agent->updatePosition);
  EXPECT_TRUE(agent->updateRotation);

  const TypeInfo& type = NavMeshAgent::StaticType();
  EXPECT_EQ(TypeInfo::Find("NavMeshAgent"), &type);
  // Each value is written by field name but checked through the C++ member, so a name tied to the
  // wrong member would show.
  struct Case {
    const char* field;
    Value value;
    std::function<bool()> took;
  } cases[] = {
      {"speed", Value(1.5f), [&] { return agent->speed == 1.5f; }},
      {"angularSpeed", Value(200), [&] { return agent->angularSpeed == 200; }},
      {"acceleration", Value(12.0f), [&] { return agent->acceleration == 12; }},
      {"stoppingDistance", Value(0.75f), [&] { return agent->stoppingDistance == 0.75f; }},
      {"autoBraking", Value(false), [&] { return !agent->autoBraking; }},
  };
  for (const Case& c : cases) {
    const FieldInfo* f = type.FindField(c.field);
    ASSERT_TRUE(f) << c.field;
    EXPECT_TRUE(f->set(*agent, c.value)) << c.field;
    EXPECT_TRUE(c.took()) << c.field;
    // Reading back must print like the value written, even for angularSpeed, which is given as a
    // whole number.
    EXPECT_EQ(f->get(*agent).describe(), c.value.describe()) << c.field;
  }
  // Names are case-sensitive, and text offered to a number field is refused by set returning
  // false.
  EXPECT_FALSE(type.FindField("Speed"));
  EXPECT_FALSE(type.FindField("speed")->set(*agent, Value("fast")));
}

}  // namespace
}  // namespace hollow::test

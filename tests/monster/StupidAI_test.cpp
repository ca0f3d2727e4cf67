#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "interaction/Interactable.h"
#include "monster/MonsterSenses.h"
#include "monster/StupidAI.h"
#include "platform/engine/World.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "player/PlayerController.h"

namespace hollow::test {
namespace {

constexpr float kFrame = 1.0f / 60;

// A 40 x 40 m floor with the monster at the origin facing +z, patrol points around
// it, and players that are plain capsules tagged "Player" with a controller for
// their flags. The brain runs as the host's.
class Brain : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Scope scope(&world);
    NavGeometry floor;
    floor.AddBox({-20, -0.2f, -20}, {20, 0, 20});
    ASSERT_TRUE(NavWorld::Of(world).Bake(floor));
    Object* o = world.CreateObject("Enemy");
    o->setTag("Enemy");
    agent = o->AddComponent<NavMeshAgent>();
    ai = o->AddComponent<StupidAI>();
    ai->navMeshAgent = agent;
  }
  /// Patrol points at (x, 0, 15) for x = 0, 3, 6, ...
  void Points(int n) {
    std::vector<Ref<Transform>> points;
    for (int i = 0; i < n; ++i) {
      Object* p = world.CreateObject("Point" + std::to_string(i));
      p->transform()->setPosition({3.0f * i, 0, 15});
      points.emplace_back(p->transform());
    }
    World::Scope scope(&world);
    ai->Initialize(points);
    ai->isMaster = true;
  }
  /// Starts the brain with `n` patrol points.
  void Begin(int n = 5) {
    Points(n);
    Frames(1);
  }
  Object* Player(Vec3 at, bool known = true) {
    World::Scope scope(&world);
    Object* p = world.CreateObject("Player");
    p->setTag("Player");
    p->transform()->setPosition(at);
    auto* capsule = p->AddComponent<CapsuleCollider>();
    capsule->radius = 0.4f;
    p->AddComponent<PlayerController>();
    if (known) ai->players.emplace_back(p);
    return p;
  }
  static PlayerController& Flags(Object* player) {
    return *player->GetComponent<PlayerController>();
  }
  void Wall(Vec3 min, Vec3 max) {
    Object* w = world.CreateObject("Wall");
    w->transform()->setPosition((min + max) * 0.5f);
    w->AddComponent<BoxCollider>()->size = max - min;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  bool InSight(Object* p) {
    World::Scope scope(&world);
    return ai->IsPlayerInSight(p);
  }

  World world;
  NavMeshAgent* agent = nullptr;
  StupidAI* ai = nullptr;
};

TEST_F(Brain, TheConeIsStrictAndTakenInThreeDimensions) {
  Begin();
  ai->setEnabled(false);
  agent->setEnabled(false);
  struct Case {
    const char* what;
    float yawFromFacing;  // degrees, the player at 6 m on the ground plane...
    float height;         // ...raised this much above the monster's eye line
    float distance;
    bool seen;
  };
  // The eye ray starts one unit up; a player origin at y = 1 is level with it.
  const Case cases[] = {
      {"straight ahead", 0, 1, 6, true},
      {"beyond the sight range", 0, 1, 10.5f, false},
      {"far overhead, ahead on the map", 0, 9, 4, false},
      {"behind", 180, 1, 3, false},
  };
  for (const Case& c : cases) {
    float a = c.yawFromFacing * math::kDeg2Rad;
    // The half-angle bound is measured from the monster's origin to the player's.
    Vec3 at(std::sin(a) * c.distance, c.height, std::cos(a) * c.distance);
    Object* p = Player(at);
    EXPECT_EQ(InSight(p), c.seen) << c.what;
    world.Destroy(p);
    Frames(1);
  }
}

TEST_F(Brain, APlayerExactlyAtHalfTheConeIsNotSeen) {
  Begin();
  ai->setEnabled(false);
  agent->setEnabled(false);
  Object* p = Player({4, 0, 5});
  float off = math::Angle(p->transform()->position() - ai->transform()->position(),
                          ai->transform()->forward());
  ai->visionAngle = off * 2;
  EXPECT_FALSE(InSight(p));
  ai->visionAngle = off * 2 + 0.01f;
  EXPECT_TRUE(InSight(p));
}

TEST_F(Brain, AWallOrAnotherColliderFirstOnTheRayHidesThePlayer) {
  Begin();
  ai->setEnabled(false);
  agent->setEnabled(false);
  Object* p = Player({0, 1, 6});
  EXPECT_TRUE(InSight(p));
  Wall({-2, 0, 3}, {2, 3, 3.3f});
  Frames(1);
  EXPECT_FALSE(InSight(p));
}

TEST_F(Brain, ASightingStartsAChaseOnceAndRenewsTheTimerUntilItRunsOut) {
  int inSight = 0, outOfSight = 0;
  ai->onPlayerInSight.AddListener([&] { ++inSight; });
  ai->onPlayerOutOfSight.AddListener([&] { ++outOfSight; });
  Begin();
  Object* p = Player({0, 1, 6});
  Frames(2);
  EXPECT_EQ(ai->aiState, AIState::Chase);
  EXPECT_EQ(inSight, 1);  // only when the state was not already Chase
  EXPECT_FLOAT_EQ(agent->speed, ai->aiRunSpeed);
  EXPECT_FLOAT_EQ(ai->ChaseRemainingTime, ai->chaseTimeAfterLoosingSight);
  // Out of sight: the timer runs down; a renewed sighting resets it.
  p->transform()->setPosition({0, 1, -30});
  Frames(60);
  EXPECT_EQ(ai->aiState, AIState::Chase);
  EXPECT_NEAR(ai->ChaseRemainingTime, ai->chaseTimeAfterLoosingSight - 1, 0.1f);
  p->transform()->setPosition(ai->transform()->position() + ai->transform()->forward() * 5.0f +
                              Vec3(0, 1, 0));
  Frames(1);
  EXPECT_FLOAT_EQ(ai->ChaseRemainingTime, ai->chaseTimeAfterLoosingSight);
  EXPECT_EQ(inSight, 1);
  p->transform()->setPosition({0, 1, -30});
  Frames(static_cast<int>((ai->chaseTimeAfterLoosingSight + 0.2f) / kFrame));
  EXPECT_EQ(ai->aiState, AIState::Patrol);
  EXPECT_EQ(outOfSight, 1);
  EXPECT_FLOAT_EQ(agent->speed, ai->aiWalkSpeed);
}

TEST_F(Brain, BehindTheBackTheFlagsDecideTheRange) {
  struct Case {
    const char* what;
    float behind;
    bool moving, running, hiding;
    bool chase;
  };
  const Case cases[] = {
      {"moving at 1.9", 1.9f, true, false, false, true},
      {"moving at 2.1", 2.1f, true, false, false, false},
      {"still at 1", 1, false, false, false, false},
      {"running at 4", 4, true, true, false, true},
      {"running at 5.2", 5.2f, true, true, false, false},
      {"hiding, running at 1", 1, true, true, true, false},
  };
  Begin();
  for (const Case& c : cases) {
    ai->aiState = AIState::Patrol;
    ai->players.clear();
    // Distances are taken between origins in three dimensions: level with the monster's.
    Object* p = Player(ai->transform()->position() - ai->transform()->forward() * c.behind);
    PlayerController& f = Flags(p);
    f.playerMoving = c.moving;
    f.m_running = c.running;
    f.hiding = c.hiding;
    int calls = 0;
    uint64_t id = ai->onPlayerInSight.AddListener([&] { ++calls; });
    Frames(1);
    EXPECT_EQ(ai->aiState == AIState::Chase, c.chase) << c.what;
    EXPECT_EQ(calls, 0) << c.what;  // no callback from behind the back
    ai->onPlayerInSight.RemoveListener(id);
    world.Destroy(p);
    Frames(1);
  }
}

TEST_F(Brain, HearingIsDistanceOnlyUnderTheRadiusAndNotDuringAChase) {
  int heard = 0;
  ai->onHeardSound.AddListener([&] { ++heard; });
  Begin();
  World::Scope scope(&world);
  Vec3 at = ai->transform()->position();
  ai->OnHeardSound(at + Vec3(10, 0, 0));
  EXPECT_EQ(heard, 0);
  ai->aiState = AIState::Wait;
  ai->Invoke("SetNextDestination", 2);
  ai->OnHeardSound(at + Vec3(9.9f, 0, 0));
  EXPECT_EQ(heard, 1);
  EXPECT_FALSE(ai->IsInvoking("SetNextDestination"));
  EXPECT_EQ(ai->aiState, AIState::Wait);  // runs there without leaving Wait
  EXPECT_FLOAT_EQ(agent->speed, ai->aiRunSpeed);
  EXPECT_NEAR(agent->destination().x, at.x + 9.9f, 0.01f);
  ai->aiState = AIState::Chase;
  ai->OnHeardSound(at + Vec3(1, 0, 0));
  EXPECT_EQ(heard, 1);
}

TEST_F(Brain, TheWorldsReportsReachTheLatestMonsterAndNothingOnceItIsGone) {
  int heard = 0;
  ai->onHeardSound.AddListener([&] { ++heard; });
  Begin();
  World::Scope scope(&world);
  MonsterSenses::HeardSound(world, ai->transform()->position() + Vec3(3, 0, 0));
  EXPECT_EQ(heard, 1);
  Object* p = Player({0, 1, 6});
  Frames(2);
  ASSERT_EQ(ai->aiState, AIState::Chase);
  MonsterSenses::PlayerHid(world, Flags(p), {0, 0, 8});
  EXPECT_EQ(ai->aiState, AIState::GoingToHide);
  world.Destroy(ai->object());
  Frames(1);
  EXPECT_FALSE(MonsterSenses::Listening(world));
  MonsterSenses::HeardSound(world, {0, 0, 0});  // nobody to hear it: nothing happens
}

TEST_F(Brain, PatrolPointsCycleAwayFromTheRecentOnes) {
  Points(4);
  // Start picks the first point; three more picks by hand.
  Frames(1);
  World::Scope scope(&world);
  std::vector<Transform*> order;
  auto last = [&] { return ai->unavailablePoints.back().get(); };
  order.push_back(last());
  for (int i = 0; i < 11; ++i) {
    ai->aiState = AIState::Wait;
    if (i >= 2) {
      EXPECT_EQ(ai->availablePoints.size(), 1u) << i;
    }
    ai->SetNextDestination();
    order.push_back(last());
    EXPECT_EQ(ai->availablePoints.size() + ai->unavailablePoints.size(), 4u);
    EXPECT_LE(ai->unavailablePoints.size(), 3u);
    EXPECT_EQ(ai->aiState, AIState::Patrol);
  }
  EXPECT_EQ(std::set<Transform*>(order.begin(), order.begin() + 4).size(), 4u);
  for (size_t i = 4; i < order.size(); ++i) EXPECT_EQ(order[i], order[i - 4]) << i;
  // In a chase the pick does nothing.
  ai->aiState = AIState::Chase;
  ai->SetNextDestination();
  EXPECT_EQ(ai->aiState, AIState::Chase);
}

TEST_F(Brain, TooFewPatrolPointsAreReportedNotPicked) {
  ai->PastPointCount = 0;
  Points(0);
  Frames(1);
  EXPECT_TRUE(world.log().Contains("no patrol point to pick"));
  EXPECT_EQ(ai->aiState, AIState::Patrol);
}

TEST_F(Brain, AHiderSeenIsFollowedToTheExitPointAndOneUnseenIsLost) {
  Begin();
  Object* p = Player({0, 1, 6});
  Frames(2);
  ASSERT_EQ(ai->aiState, AIState::Chase);
  World::Scope scope(&world);
  Vec3 exit = ai->transform()->position() + Vec3(0, 0, 6.5f);
  ai->OnPlayerHide(&Flags(p), exit);
  p->transform()->setPosition({0, 1, -30});  // the hiding place takes the player in
  EXPECT_EQ(ai->aiState, AIState::GoingToHide);
  EXPECT_EQ(ai->targetPosition, exit);
  Frames(1);
  EXPECT_EQ(ai->aiState, AIState::GoingToHide);  // 6.5 units away
  EXPECT_FALSE(world.log().Contains("ded"));
  // Within 6 units of the exit point: the kill (not owned here: nobody dies), then
  // Waiting for 5 seconds.
  for (int i = 0; i < 120 && ai->aiState == AIState::GoingToHide; ++i) Frames(1);
  EXPECT_EQ(ai->aiState, AIState::Waiting);
  EXPECT_LT(math::Distance(ai->transform()->position(), exit), 6.0f);
  EXPECT_TRUE(world.log().Contains("ded"));
  Frames(static_cast<int>(4.8f / kFrame));
  EXPECT_EQ(ai->aiState, AIState::Waiting);
  Frames(static_cast<int>(0.4f / kFrame));
  EXPECT_NE(ai->aiState, AIState::Waiting);

  // Unseen when hiding: stand by, then patrol.
  ai->aiState = AIState::Chase;
  p->transform()->setPosition({0, 1, -6});
  ai->OnPlayerHide(&Flags(p), {0, 0, -8});
  EXPECT_EQ(ai->aiState, AIState::Waiting);
  // Another player's hiding, or one outside a chase, is ignored.
  Object* other = Player({5, 1, -5}, false);
  ai->aiState = AIState::Chase;
  ai->OnPlayerHide(&Flags(other), {0, 0, 1});
  EXPECT_EQ(ai->aiState, AIState::Chase);
  ai->aiState = AIState::Patrol;
  ai->OnPlayerHide(&Flags(p), {0, 0, 1});
  EXPECT_EQ(ai->aiState, AIState::Patrol);
}

TEST_F(Brain, EveryKillTimerClearsTheLockWhenItEnds) {
  Begin();
  World::Scope scope(&world);
  ai->Kill(nullptr);  // a hiding-place kill: its own 3-second timer
  Frames(static_cast<int>(2.0f / kFrame));
  ai->locked = true;  // a contact 2 s later locks the brain
  ai->Kill(nullptr);
  Frames(static_cast<int>(1.2f / kFrame));
  EXPECT_FALSE(ai->locked);  // cleared by the first kill's timer
}

TEST_F(Brain, TheClosestExistingKnownPlayerIsTheTargetTiesKeepTheFirst) {
  Begin();
  ai->setEnabled(false);
  agent->setEnabled(false);
  ai->transform()->setPosition({0, 0, 0});
  World::Scope scope(&world);
  Object* a = Player({-20, 1, 0});
  Object* b = Player({3, 1, 0});
  Object* c = Player({0, 1, 3});  // as close as b, later in the list
  EXPECT_EQ(ai->GetClosestPlayer(), b);
  world.Destroy(b);
  Frames(1);
  EXPECT_EQ(ai->GetClosestPlayer(), c);
  world.Destroy(c);
  world.Destroy(a);
  Frames(1);
  EXPECT_EQ(ai->GetClosestPlayer(), nullptr);
}

TEST_F(Brain, OverridesAreWrittenByExactFieldNameWithIntAndBoolRounding) {
  ai->easySettings = {{"aiRunSpeed", 4},      {"aiRunSpeed", 5.5f}, {"PastPointCount", 2.9f},
                      {"drawGizmos", 0.01f},  {"locked", -0.5f},    {"aiState", 3},
                      {"difficultyLevel", 2}, {"noSuchField", 1},   {"visionangle", 1}};
  ai->locked = true;
  Begin();
  EXPECT_FLOAT_EQ(ai->aiRunSpeed, 5.5f);  // the later entry wins
  EXPECT_EQ(ai->PastPointCount, 2);
  EXPECT_TRUE(ai->drawGizmos);
  EXPECT_FALSE(ai->locked);
  EXPECT_EQ(ai->difficultyLevel, DifficultyLevel::Easy);  // enumerations are never tuned
  EXPECT_EQ(ai->aiState, AIState::Patrol);
  EXPECT_FLOAT_EQ(ai->visionAngle, 90);  // names match exactly
}

// ---- doors

// A door `ahead` metres in front of the monster: a wide thin box, usable or not.
Object* DoorAhead(World& world, Vec3 monster, float ahead, bool usable) {
  Object* d = world.CreateObject(usable ? "Door" : "Cupboard");
  d->transform()->setPosition(monster + Vec3(0, 1.2f, ahead));
  d->AddComponent<BoxCollider>()->size = {1.2f, 2.2f, 0.05f};
  if (usable) d->AddComponent<Interactable>();
  return d;
}

TEST_F(Brain, ADoorCountsWithinTwoUnitsStraightAheadAndOnlyWithItsUsableComponent) {
  Begin();
  ai->setEnabled(false);
  agent->setEnabled(false);
  struct Case {
    const char* what;
    float ahead;
    bool usable;
    bool door;
  };
  const Case cases[] = {
      {"a door 1.9 ahead", 1.9f, true, true},
      {"a door 2.1 ahead", 2.1f, true, false},
      {"a cupboard 1 ahead", 1, false, false},
  };
  for (const Case& c : cases) {
    Object* d = DoorAhead(world, ai->transform()->position(), c.ahead, c.usable);
    Frames(1);
    World::Scope scope(&world);
    Interactable* found = nullptr;
    EXPECT_EQ(ai->IsDoorInFront(found), c.door) << c.what;
    EXPECT_EQ(found != nullptr, c.door) << c.what;
    world.Destroy(d);
    Frames(1);
  }
  // The ray starts one unit above the origin along the world's up axis, whatever the
  // tilt: rolled 60 degrees, the monster's own up would start it 0.87 m to the side,
  // past a narrow strip of door straight ahead at that height.
  ai->transform()->setRotation(math::Euler(0, 0, 60));
  Object* strip = world.CreateObject("DoorStrip");
  strip->transform()->setPosition(ai->transform()->position() + Vec3(0, 1, 0.5f));
  strip->AddComponent<BoxCollider>()->size = {0.4f, 0.2f, 0.05f};
  strip->AddComponent<Interactable>();
  Frames(1);
  World::Scope scope(&world);
  Interactable* found = nullptr;
  EXPECT_TRUE(ai->IsDoorInFront(found));
  ai->transform()->setRotation(math::Identity());
  EXPECT_TRUE(ai->IsDoorInFront(found));
}

TEST_F(Brain, AMonsterAtRestFacingAnOpenDoorStillCountsItsPointAsReached) {
  Begin();
  World::Scope scope(&world);
  // It comes to rest where a sound was heard, an open door 1.5 m ahead.
  ai->transform()->setRotation(math::Identity());
  Object* d = DoorAhead(world, ai->transform()->position(), 1.5f, true);
  d->GetComponent<Interactable>()->open = true;
  agent->SetDestination(ai->transform()->position());
  Frames(3);
  Interactable* found = nullptr;
  ASSERT_TRUE(ai->IsDoorInFront(found));
  EXPECT_EQ(ai->aiState, AIState::Wait);
  Frames(static_cast<int>((ai->sleepTime + 0.1f) / kFrame));
  EXPECT_EQ(ai->aiState, AIState::Patrol);
  EXPECT_GT(math::Distance(agent->destination(), ai->transform()->position()), 10.0f);
}

}  // namespace
}  // namespace hollow::test

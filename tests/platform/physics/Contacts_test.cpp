#include "PhysicsFixture.h"

namespace hollow::test {
namespace {

using Lines = std::vector<std::string>;

class ContactTest : public PhysicsTest {
 protected:
  // A trigger volume 2 m wide around x = 0, and a kinematic ball on the way through it.
  void Build() {
    zone = Box("Zone", Vec3(0, 1, 0), Vec3(2, 2, 2));
    zone->isTrigger = true;
    zoneLog = zone->object()->AddComponent<ContactLog>();
    Object* mover = world.CreateObject("Mover");
    mover->transform()->setPosition(Vec3(-3, 1, 0));
    body = mover->AddComponent<Rigidbody>();
    body->isKinematic = true;
    bodyLog = mover->AddComponent<ContactLog>();
    // The collider sits on a child: the body's object hears its contacts too.
    Object* shell = world.CreateObject("Shell", mover->transform());
    ball = shell->AddComponent<SphereCollider>();
    ball->radius = 0.3f;
    shellLog = shell->AddComponent<ContactLog>();
  }
  void MoveBallTo(float x, int steps) {
    float from = body->transform()->position().x;
    for (int i = 1; i <= steps; ++i) {
      body->MovePosition(Vec3(from + (x - from) * i / steps, 1, 0));
      Steps(1);
    }
  }
  BoxCollider* zone = nullptr;
  Rigidbody* body = nullptr;
  SphereCollider* ball = nullptr;
  ContactLog* zoneLog = nullptr;
  ContactLog* bodyLog = nullptr;
  ContactLog* shellLog = nullptr;
};

TEST_F(ContactTest, ABodyMovedThroughATriggerEntersAndExitsOnceOnEverySide) {
  Build();
  MoveBallTo(0, 15);
  EXPECT_EQ(zoneLog->events, (Lines{"enter Shell"}));
  EXPECT_EQ(shellLog->events, (Lines{"enter Zone"}));
  EXPECT_EQ(bodyLog->events, (Lines{"enter Zone"}));
  MoveBallTo(3, 15);
  EXPECT_EQ(zoneLog->events, (Lines{"enter Shell", "exit Shell"}));
  EXPECT_EQ(shellLog->events, (Lines{"enter Zone", "exit Zone"}));
  EXPECT_EQ(bodyLog->events, (Lines{"enter Zone", "exit Zone"}));
  Steps(10);
  EXPECT_EQ(zoneLog->events.size(), 2u);
}

TEST_F(ContactTest, AKinematicBodyThatStoodStillLongMeetsTriggersAgainWhenMoved) {
  Build();
  Box("Shelf", Vec3(0, 1, 3), Vec3(2, 2, 2))->isTrigger = true;
  Steps(100);  // long at rest: it dozes off with everything around it
  MoveBallTo(0, 15);
  EXPECT_EQ(zoneLog->events, (Lines{"enter Shell"}));
  Steps(100);
  body->transform()->setPosition(Vec3(0, 1, 3));  // set by hand into the other one
  Steps(1);
  EXPECT_EQ(zoneLog->events, (Lines{"enter Shell", "exit Shell"}));
  EXPECT_EQ(shellLog->events, (Lines{"enter Zone", "exit Zone", "enter Shelf"}));
  // Its child's collider moved within it: the body's shape changed.
  Steps(100);
  ball->transform()->setLocalPosition(Vec3(0, 0, -3));
  Steps(1);
  EXPECT_EQ(zoneLog->events, (Lines{"enter Shell", "exit Shell", "enter Shell"}));
}

TEST_F(ContactTest, ATransformMovedBodyAndADisabledListenerAreHandled) {
  Build();
  shellLog->setEnabled(false);
  for (float x = -3; x <= 3; x += 0.25f) {
    body->transform()->setPosition(Vec3(x, 1, 0));
    Steps(1);
  }
  EXPECT_EQ(zoneLog->events, (Lines{"enter Shell", "exit Shell"}));
  EXPECT_TRUE(shellLog->events.empty());
  EXPECT_EQ(bodyLog->events, (Lines{"enter Zone", "exit Zone"}));
}

TEST_F(ContactTest, ExitIsDeliveredWhenTheMoverIsDestroyed) {
  Build();
  MoveBallTo(0, 10);
  ASSERT_EQ(zoneLog->events, (Lines{"enter Shell"}));
  world.Destroy(body->object());
  Steps(1);
  EXPECT_EQ(zoneLog->events, (Lines{"enter Shell", "exit Shell"}));
  Steps(5);
  EXPECT_EQ(zoneLog->events.size(), 2u);
}

TEST_F(ContactTest, ExitIsDeliveredWhenTheTriggerOrTheColliderIsSwitchedOff) {
  Build();
  MoveBallTo(0, 10);
  ASSERT_EQ(shellLog->events, (Lines{"enter Zone"}));
  zone->setEnabled(false);
  EXPECT_EQ(shellLog->events, (Lines{"enter Zone", "exit Zone"}));
  zone->setEnabled(true);
  Steps(1);
  EXPECT_EQ(shellLog->events, (Lines{"enter Zone", "exit Zone", "enter Zone"}));
  ball->object()->SetActive(false);
  // The switched-off object's own listener no longer hears; the body's object does.
  EXPECT_EQ(shellLog->events.back(), "enter Zone");
  EXPECT_EQ(bodyLog->events.back(), "exit Zone");
  EXPECT_EQ(zoneLog->events, (Lines{"enter Shell", "exit Shell", "enter Shell", "exit Shell"}));
}

TEST_F(ContactTest, ATriggerThatSwitchesItselfOffOnEnterHearsNothingMore) {
  Build();
  zoneLog->onTriggerEnter = [this](Collider*) { zone->object()->SetActive(false); };
  MoveBallTo(0, 10);
  MoveBallTo(3, 10);
  EXPECT_EQ(shellLog->events, (Lines{"enter Zone", "exit Zone"}));
  EXPECT_EQ(zoneLog->events, (Lines{"enter Shell"}));
}

TEST_F(ContactTest, ASensingSphereMeetsAndLeavesStaticBoxesWhereTheirSurfacesTouch) {
  // A monster's senses: a sphere trigger on a kinematic body, sliding past a wall (the
  // box stands first) and a turned crate (the sphere is seen first), from either side.
  Box("Wall", Vec3(0, 1, 0), Vec3(1, 2, 1));
  BoxCollider* crate = Box("Crate", Vec3(0, 1, 10), Vec3(1, 1, 1));
  crate->transform()->setRotation(math::AngleAxis(45, math::Up()));
  Object* monster = world.CreateObject("Monster");
  auto* moved = monster->AddComponent<Rigidbody>();
  moved->isKinematic = true;
  Object* senses = world.CreateObject("Senses", monster->transform());
  auto* sphere = senses->AddComponent<SphereCollider>();
  sphere->radius = 2;
  sphere->isTrigger = true;
  auto* log = senses->AddComponent<ContactLog>();
  struct Pass {
    const char* what;
    float z;      // the path runs along x at this z
    float touch;  // |x| at which the surfaces meet; 0: they never do
  } passes[] = {{"wall", 0, 2.5f},
                {"turned crate", 10, 2 + 0.5f * std::sqrt(2.0f)},
                {"wall passed at a hand's breadth", 2.6f, 0}};
  for (const Pass& p : passes) {
    SCOPED_TRACE(p.what);
    monster->transform()->setPosition(Vec3(-6, 1, p.z));
    Steps(1);
    log->events.clear();
    float enteredAt = 99, leftAt = 99;
    for (float x = -5; x <= 5.001f; x += 0.05f) {
      moved->MovePosition(Vec3(x, 1, p.z));
      Steps(1);
      if (enteredAt == 99 && log->events.size() == 1) enteredAt = x;
      if (leftAt == 99 && log->events.size() == 2) leftAt = x;
    }
    if (p.touch == 0) {
      EXPECT_TRUE(log->events.empty()) << testing::PrintToString(log->events);
      continue;
    }
    ASSERT_EQ(log->events.size(), 2u) << testing::PrintToString(log->events);
    EXPECT_EQ(log->events[0].substr(0, 5), "enter");
    // Within a few steps of where they meet and part (contacts are kept a little).
    EXPECT_NEAR(enteredAt, -p.touch, 0.25f);
    EXPECT_NEAR(leftAt, p.touch, 0.25f);
  }
}

TEST_F(ContactTest, StaticCollidersNeverReportEachOther) {
  Build();
  Box("Crate", Vec3(0, 1, 0), Vec3(1, 1, 1))->object()->AddComponent<ContactLog>();
  Steps(5);
  EXPECT_TRUE(zoneLog->events.empty());
}

TEST_F(ContactTest, ACharacterWalkingThroughATriggerRaisesEnterAndExitOnBoth) {
  Floor();
  zone = Box("Zone", Vec3(0, 1, 0), Vec3(2, 2, 2));
  zone->isTrigger = true;
  zoneLog = zone->object()->AddComponent<ContactLog>();
  CharacterController* cc = Character("Player", Vec3(-3, 0, 0));
  auto* playerLog = cc->object()->AddComponent<ContactLog>();
  Walk(cc, Vec3(0.1f, 0, 0), 30);
  EXPECT_EQ(zoneLog->events, (Lines{"enter Player"}));
  EXPECT_EQ(playerLog->events, (Lines{"enter Zone"}));
  Walk(cc, Vec3(0.1f, 0, 0), 40);
  EXPECT_EQ(zoneLog->events, (Lines{"enter Player", "exit Player"}));
  EXPECT_EQ(playerLog->events, (Lines{"enter Zone", "exit Zone"}));
}

TEST_F(ContactTest, AFallingBodyHitsTheFloorOnceAndLeavesWhenLifted) {
  auto* floorLog = Floor()->object()->AddComponent<ContactLog>();
  Rigidbody* crate = DynamicBox("Crate", Vec3(0, 2, 0), Vec3(1, 1, 1));
  auto* crateLog = crate->object()->AddComponent<ContactLog>();
  Steps(100);
  ASSERT_EQ(crateLog->events, (Lines{"hit Floor"}));
  EXPECT_EQ(floorLog->events, (Lines{"hit Crate"}));
  const Collision& seen = crateLog->collisions.front();
  EXPECT_EQ(seen.rigidbody, nullptr);
  ASSERT_FALSE(seen.contacts.empty());
  EXPECT_GT(seen.contacts.front().normal.y, 0.9f);  // from the floor towards the crate
  EXPECT_GT(seen.relativeVelocity.y, 3.0f);         // the floor rushes up at the crate
  const Collision& felt = floorLog->collisions.front();
  EXPECT_EQ(felt.rigidbody, crate);
  EXPECT_LT(felt.contacts.front().normal.y, -0.9f);
  crate->transform()->setPosition(Vec3(0, 5, 0));
  Steps(1);
  EXPECT_EQ(crateLog->events, (Lines{"hit Floor", "left Floor"}));
  EXPECT_EQ(floorLog->events, (Lines{"hit Crate", "left Crate"}));
}

TEST_F(ContactTest, IgnoredLayersStopTriggersToo) {
  Build();
  zone->object()->setLayer(12);
  body->object()->setLayer(11);
  Physics::IgnoreLayerCollision(11, 12);
  MoveBallTo(0, 10);
  // The pair follows the body's object's layer; its child's layer is not consulted.
  EXPECT_TRUE(zoneLog->events.empty());
  Physics::IgnoreLayerCollision(11, 12, false);
  Steps(1);
  EXPECT_EQ(zoneLog->events, (Lines{"enter Shell"}));
}

}  // namespace
}  // namespace hollow::test

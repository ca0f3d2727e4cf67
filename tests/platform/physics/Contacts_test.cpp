#include <set>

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

TEST_F(ContactTest, ABigSensingSphereAmongManyWallsAgreesWithTheirDistancesEveryStep) {
  // Walls of a building around a 12 m sphere that walks, turns back, jumps and stands:
  // after every step the walls it reports inside are those its surface reaches.
  struct Wall {
    BoxCollider* box;
    Vec3 half;
    float turn;  // degrees about up
  };
  std::vector<Wall> walls;
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 6; ++k) {
      Vec3 size = (i + k) % 2 ? Vec3(6, 3, 0.2f) : Vec3(0.3f, 3, 4);
      float turn = (i * 6 + k) % 5 == 0 ? 30.0f : 0.0f;
      std::string name = "Wall" + std::to_string(i) + std::to_string(k);
      BoxCollider* box = Box(name, Vec3(i * 7.0f - 17, 1.5f, k * 7.0f - 17), size, 3);
      box->transform()->setRotation(math::AngleAxis(turn, math::Up()));
      walls.push_back({box, size * 0.5f, turn});
    }
  Object* monster = world.CreateObject("Monster");
  auto* moved = monster->AddComponent<Rigidbody>();
  moved->isKinematic = true;
  monster->setLayer(2);
  Object* senses = world.CreateObject("Senses", monster->transform());
  senses->setLayer(2);
  auto* sphere = senses->AddComponent<SphereCollider>();
  sphere->radius = 12;
  sphere->isTrigger = true;
  auto* log = senses->AddComponent<ContactLog>();
  // Distance from the sphere's surface to a wall: <= 0 inside.
  auto gap = [&](const Wall& w, Vec3 centre) {
    Vec3 local = glm::inverse(math::AngleAxis(w.turn, math::Up())) *
                 (centre - w.box->transform()->position());
    Vec3 outside = glm::max(glm::abs(local) - w.half, Vec3(0));
    float d = glm::length(outside);
    if (d == 0)
      d = -std::min({w.half.x - std::fabs(local.x), w.half.y - std::fabs(local.y),
                     w.half.z - std::fabs(local.z)});
    return d - sphere->radius;
  };
  std::vector<Vec3> path;
  for (int i = 0; i <= 300; ++i) path.push_back(Vec3(-20 + i * 0.12f, 1.5f, -10 + i * 0.05f));
  for (int i = 0; i <= 150; ++i) path.push_back(path[300] - Vec3(i * 0.1f, 0, 0));  // back
  for (int i = 0; i < 30; ++i) path.push_back(Vec3(15, 1.5f, 15));  // a jump, then still
  for (int i = 0; i <= 200; ++i) path.push_back(Vec3(15 - i * 0.15f, 1.5f, 15 - i * 0.13f));
  monster->transform()->setPosition(path[0]);
  Steps(1);
  int checked = 0;
  for (size_t step = 1; step < path.size(); ++step) {
    if (step == 200) Physics::IgnoreLayerCollision(2, 3);  // the walls unheard for a while
    if (step == 220) Physics::IgnoreLayerCollision(2, 3, false);
    moved->MovePosition(path[step]);
    Steps(1);
    std::set<std::string> inside;
    for (const std::string& e : log->events) {
      if (e.rfind("enter ", 0) == 0) inside.insert(e.substr(6));
      if (e.rfind("exit ", 0) == 0) inside.erase(e.substr(5));
    }
    bool ignored = step >= 200 && step < 220;
    for (const Wall& w : walls) {
      float g = gap(w, path[step]);
      // Rounded edges, kept contacts, and a step's lag of what Bullet saw.
      if (std::fabs(g) < 0.1f + glm::distance(path[step], path[step - 1])) continue;
      const std::string& name = w.box->object()->name();
      ASSERT_EQ(inside.count(name) > 0, g < 0 && !ignored)
          << name << " at step " << step << ", " << g << " m from the surface";
      ++checked;
    }
  }
  EXPECT_GT(checked, 20000);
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
  // A layer change alone, with nothing moved, ends the pair at the next step.
  Physics::IgnoreLayerCollision(13, 12);
  body->object()->setLayer(13);
  Steps(1);
  EXPECT_EQ(zoneLog->events, (Lines{"enter Shell", "exit Shell"}));
}

}  // namespace
}  // namespace hollow::test

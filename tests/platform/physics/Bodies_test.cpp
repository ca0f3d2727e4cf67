/*
 * Drives rigid bodies, colliders and character joints through the fixture's world and compares the
 * resulting poses and speeds with hand-worked physics. Tests build their scene first, advance it
 * with Steps, where a step is 0.02 s, and then read transforms and velocities. Tolerances leave
 * room for stepwise integration and contact softness. Tests that study a single push or spin turn
 * gravity off so that nothing else moves the body.
 */
#include "PhysicsFixture.h"

namespace hollow::test {
namespace {

class BodyTest : public PhysicsTest {};

TEST_F(BodyTest, ADynamicBodyFallsUnderGravityAndComesToRestOnTheFloor) {
  Floor();
  Rigidbody* crate = DynamicBox("Crate", Vec3(0, 10, 0), Vec3(1, 1, 1));
  EXPECT_EQ(Physics::gravity(), Vec3(0, -9.81f, 0));
  Steps(25);  // 0.5 s of free fall: 1.23 m
  // Stepping can differ from the formula by about half a step at the final speed: 4.9 m/s for 0.01
  // s is 0.05 m, inside the 0.08 allowed.
  EXPECT_NEAR(crate->transform()->position().y, 10 - 0.5f * 9.81f * 0.25f, 0.08f);
  EXPECT_NEAR(crate->velocity().y, -9.81f * 0.5f, 0.1f);
  // Falling 9.5 m takes about 1.4 s, so these 3 s leave time to settle. A crate 1 m high then has
  // its centre at 0.5.
  Steps(150);
  EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.03f);
  EXPECT_NEAR(glm::length(crate->velocity()), 0, 0.05f);
  EXPECT_NEAR(crate->transform()->position().x, 0, 1e-3f);
}

TEST_F(BodyTest, TheLayerMatrixLetsABodyFallThroughAnIgnoredLayer) {
  constexpr int kFloor = 9, kCrate = 10;
  Floor(kFloor);
  Rigidbody* falling = DynamicBox("Falling", Vec3(0, 2, 0), Vec3(1, 1, 1));
  falling->object()->setLayer(kCrate);
  Rigidbody* resting = DynamicBox("Resting", Vec3(3, 2, 0), Vec3(1, 1, 1));
  Physics::IgnoreLayerCollision(kFloor, kCrate);
  // The pair was set as floor and crate and is read back as crate and floor: the order of the
  // layers does not matter.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(kCrate, kFloor));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(kFloor, DEFAULT_LAYER));
  // 1.2 s of free fall is about 7 m, which takes the falling crate from 2 to about -5.
  Steps(60);
  EXPECT_LT(falling->transform()->position().y, -2.0f);
  EXPECT_NEAR(resting->transform()->position().y, 0.5f, 0.03f);
  // A layer change is live: the resting crate now falls as well.
  resting->object()->setLayer(kCrate);
  Steps(60);
  EXPECT_LT(resting->transform()->position().y, -2.0f);
  // Layer 40 is out of range and ends in a log message.
  Physics::IgnoreLayerCollision(kFloor, 40);
  EXPECT_TRUE(world.log().Contains("must be 0..31"));
}

TEST_F(BodyTest, ContinuousDetectionStopsAFastSmallBodyAtAThinWall) {
  struct Case {
    CollisionDetectionMode mode;
    bool stopped;
  } cases[] = {{CollisionDetectionMode::Discrete, false},
               {CollisionDetectionMode::Continuous, true}};
  Box("Wall", Vec3(5, 0, 0), Vec3(0.1f, 4, 4));
  Physics::setGravity(Vec3(0));
  for (const Case& c : cases) {
    BoxCollider* pellet = Box("Pellet", Vec3(0), Vec3(0.1f, 0.1f, 0.1f));
    auto* rb = pellet->object()->AddComponent<Rigidbody>();
    rb->collisionDetection = c.mode;
    rb->setVelocity(Vec3(150, 0, 0));  // 3 m per step
    // At 3 m a step the pellet stands at 0, 3, 6 and so on. The wall fills 4.95 to 5.05, so checks
    // at those positions alone miss it, and a sweep between them does not.
    Steps(10);
    float x = rb->transform()->position().x;
    EXPECT_EQ(x < 5, c.stopped) << "mode " << static_cast<int>(c.mode) << " x " << x;
    world.Destroy(pellet->object());
    Steps(1);
  }
}

TEST_F(BodyTest, ForceModesChangeVelocityByTheirUnits) {
  Physics::setGravity(Vec3(0));
  // Acceleration gives 50 * 0.02 = 1 whatever the mass, Impulse gives 4 / 2 = 2, and
  // VelocityChange adds its 3 directly.
  struct Case {
    ForceMode mode;
    float mass;
    float push;
    float velocity;  // after one step
  } cases[] = {
      {ForceMode::Force, 2, 100, 1},  // 100 N on 2 kg for 0.02 s
      {ForceMode::Acceleration, 2, 50, 1},
      {ForceMode::Impulse, 2, 4, 2},
      {ForceMode::VelocityChange, 2, 3, 3},
  };
  for (const Case& c : cases) {
    Rigidbody* rb = DynamicBox("Puck", Vec3(0), Vec3(1, 1, 1), c.mass);
    rb->AddForce(Vec3(c.push, 0, 0), c.mode);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, c.velocity, 1e-3f) << static_cast<int>(c.mode);
    rb->AddTorque(Vec3(0, 1, 0), ForceMode::VelocityChange);
    // No step lies between the torque and this check: a VelocityChange shows in the angular
    // velocity at once.
    EXPECT_NEAR(rb->angularVelocity().y, 1, 1e-4f);
    // The next puck starts at the same spot, so this one is removed first; left in place, the two
    // would overlap and push each other.
    world.Destroy(rb->object());
    Steps(1);
  }
  Rigidbody* rb = DynamicBox("Bad", Vec3(0), Vec3(1, 1, 1));
  rb->AddForce(Vec3(std::nanf(""), 0, 0));
  Steps(1);
  // A NaN force is dropped and logged with the object's name, so it cannot spread into the
  // velocity and position.
  EXPECT_EQ(rb->velocity(), Vec3(0));
  EXPECT_TRUE(world.log().Contains("Bad (Rigidbody): force"));
}

TEST_F(BodyTest, AKinematicBodyFollowsMovePositionAndPushesADynamicOne) {
  Floor();
  Rigidbody* pusher = DynamicBox("Pusher", Vec3(-2, 0.5f, 0), Vec3(1, 1, 1));
  pusher->isKinematic = true;
  Rigidbody* crate = DynamicBox("Crate", Vec3(0, 0.5f, 0), Vec3(1, 1, 1));
  Steps(5);
  for (int i = 1; i <= 50; ++i) {
    // The target is worked out from `i` and not added up, so rounding errors do not accumulate
    // over the 50 steps.
    pusher->MovePosition(Vec3(-2 + i * 0.05f, 0.5f, 0));
    Steps(1);
    EXPECT_NEAR(pusher->transform()->position().x, -2 + i * 0.05f, 1e-4f);
  }
  // Though moved by position, the body reports a speed: 0.05 m in 0.02 s is 2.5 m/s.
  EXPECT_NEAR(pusher->velocity().x, 2.5f, 0.05f);
  // The pusher ends at 0.5 with its front face at 1.0, so a crate touching it has its centre near
  // 1.5; 1.3 allows for some overlap.
  EXPECT_GT(crate->transform()->position().x, 1.3f);
  EXPECT_NEAR(pusher->transform()->position().y, 0.5f, 1e-4f);  // gravity leaves it alone
}

TEST_F(BodyTest, CollidersOnTheBodysChildrenFormOneBodyThatRestsOnBoth) {
  Floor();
  Object* bench = world.CreateObject("Bench");
  bench->transform()->setPosition(Vec3(0, 3, 0));
  auto* rb = bench->AddComponent<Rigidbody>();
  // The legs get colliders but no Rigidbody of their own, so they attach to the one on their
  // parent.
  for (float x : {-1.5f, 1.5f}) {
    Object* leg = world.CreateObject("Leg", bench->transform());
    leg->transform()->setLocalPosition(Vec3(x, 0, 0));
    leg->AddComponent<BoxCollider>()->size = Vec3(0.5f, 1, 0.5f);
  }
  EXPECT_EQ(PhysicsWorld::Of(world).bodyCount(), 1u);
  Steps(150);
  EXPECT_NEAR(bench->transform()->position().y, 0.5f, 0.03f);
  // If either leg were missing from the body, the bench would tip over to that side.
  EXPECT_NEAR(math::Angle(bench->transform()->rotation(), math::Identity()), 0, 1.0f);
  EXPECT_NEAR(rb->position().y, 0.5f, 0.03f);
}

TEST_F(BodyTest, ABodyAddedAtRunTimeFallsAndRemovedLeavesItsColliderStatic) {
  Floor();
  BoxCollider* box = Box("Crate", Vec3(0, 3, 0), Vec3(1, 1, 1));
  Steps(10);
  // With no Rigidbody the box does not move at all, so exact equality holds.
  EXPECT_EQ(box->transform()->position().y, 3);
  auto* rb = box->object()->AddComponent<Rigidbody>();
  EXPECT_EQ(box->attachedRigidbody(), rb);
  Steps(30);
  float y = box->transform()->position().y;
  EXPECT_LT(y, 2.0f);
  // This destroys the component and not its object; the collider stays where the fall had taken
  // it.
  world.Destroy(rb);
  Steps(30);
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  // After 0.6 s the box falls at about 5.9 m/s, or 0.12 m a step, so 0.2 leaves room for one more
  // step before the removal takes hold.
  EXPECT_NEAR(box->transform()->position().y, y, 0.2f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, box);
  EXPECT_EQ(hit.rigidbody, nullptr);
}

TEST_F(BodyTest, InterpolationShowsAPoseBetweenTheLastTwoSteps) {
  Physics::setGravity(Vec3(0));
  Rigidbody* rb = DynamicBox("Glider", Vec3(0), Vec3(1, 1, 1));
  rb->interpolation = RigidbodyInterpolation::Interpolate;
  rb->setVelocity(Vec3(1, 0, 0));  // 0.02 m per step
  // Two whole steps give the view two poses to blend between.
  world.Step(0.02f);
  world.Step(0.02f);
  float stepped = rb->position().x;
  world.Step(0.01f);  // half a step: no physics step, the view moves on by half
  float shown = rb->transform()->position().x;
  EXPECT_NEAR(rb->position().x, stepped, 1e-6f);
  // With the body at 0.04 and its earlier pose at 0.02, half a step shows 0.03, which is 0.01
  // behind the body.
  EXPECT_NEAR(shown, stepped - 0.01f, 2e-3f);
  world.Step(0.01f);  // a step is due: the view is one step behind the body
  EXPECT_NEAR(rb->transform()->position().x, rb->position().x - 0.02f, 2e-3f);
  // A hand-set transform is a teleport, taken as it is.
  rb->transform()->setPosition(Vec3(5, 0, 0));
  world.Step(0.02f);
  // The velocity survives the teleport: 5 plus one step of 0.02.
  EXPECT_NEAR(rb->position().x, 5.02f, 1e-3f);
}

TEST_F(BodyTest, SleepHoldsABodyUntilWakeUp) {
  Rigidbody* rb = DynamicBox("Lamp", Vec3(0, 5, 0), Vec3(0.3f, 0.3f, 0.3f));
  Steps(1);
  rb->Sleep();
  EXPECT_TRUE(rb->IsSleeping());
  float y = rb->transform()->position().y;
  Steps(20);
  // A sleeping body is not integrated, so its height must match exactly even with gravity on.
  EXPECT_EQ(rb->transform()->position().y, y);
  rb->WakeUp();
  Steps(20);
  EXPECT_FALSE(rb->IsSleeping());
  // 0.4 s of free fall is about 0.78 m, well past the 0.5 asked for.
  EXPECT_LT(rb->transform()->position().y, y - 0.5f);
}

TEST_F(BodyTest, SleepingBodiesWakeWhenTheStaticGeometryUnderThemGoesOrMoves) {
  BoxCollider* shelf = Box("Shelf", Vec3(0, 2, 0), Vec3(1, 0.2f, 1));
  BoxCollider* tray = Box("Tray", Vec3(5, 2, 0), Vec3(1, 0.2f, 1));
  // The shelf's top is at 2.1 and half the vase is 0.25, so at 2.35 it starts out resting, as does
  // the cup on the tray.
  Rigidbody* onShelf = DynamicBox("Vase", Vec3(0, 2.35f, 0), Vec3(0.5f, 0.5f, 0.5f));
  Rigidbody* onTray = DynamicBox("Cup", Vec3(5, 2.35f, 0), Vec3(0.5f, 0.5f, 0.5f));
  Steps(30);
  // Putting both to sleep by hand keeps the test independent of how long the engine takes to do
  // so.
  onShelf->Sleep();
  onTray->Sleep();
  // One support is switched off and the other moved 3 m aside. A body left asleep would hang at
  // 2.35 in either case.
  shelf->setEnabled(false);
  tray->transform()->setPosition(Vec3(5, 2, 3));
  Steps(30);
  EXPECT_LT(onShelf->transform()->position().y, 1.5f);
  EXPECT_LT(onTray->transform()->position().y, 1.5f);
}

TEST_F(BodyTest, AJointKeepsTwoBodiesTogetherAndGoesWithEitherBody) {
  Physics::setGravity(Vec3(0, -9.81f, 0));
  Rigidbody* upper = DynamicBox("Upper", Vec3(0, 5, 0), Vec3(0.3f, 1, 0.3f));
  upper->isKinematic = true;
  Rigidbody* lower = DynamicBox("Lower", Vec3(0, 4, 0), Vec3(0.3f, 1, 0.3f));
  auto* joint = lower->object()->AddComponent<CharacterJoint>();
  joint->connectedBody = upper;
  // In the lower body's space this is its top end, 4 + 0.5 = 4.5 in the world, where it meets the
  // bottom of the upper body.
  joint->anchor = Vec3(0, 0.5f, 0);
  lower->AddForce(Vec3(3, 0, 0), ForceMode::VelocityChange);
  Steps(100);
  EXPECT_TRUE(joint->isFormed());
  Vec3 hinge = lower->transform()->TransformPoint(joint->anchor);
  EXPECT_NEAR(glm::distance(hinge, Vec3(0, 4.5f, 0)), 0, 0.05f);
  EXPECT_GT(lower->transform()->position().y, 3.4f);
  world.Destroy(upper->object());
  // Freed from the joint, the lower body drops about 3 m in 0.8 s; while held it could not come
  // below 4.
  Steps(40);
  EXPECT_FALSE(joint->isFormed());
  EXPECT_LT(lower->transform()->position().y, 2.0f);
}

TEST_F(BodyTest, AJointHoldsTheTwistBetweenItsLowAndHighLimits) {
  Physics::setGravity(Vec3(0));
  struct Case {
    float spin;   // rad/s about the twist axis
    float reach;  // the limit it runs into
  } cases[] = {{5, 60}, {-5, 0}};
  for (const Case& c : cases) {
    Rigidbody* upper = DynamicBox("Upper", Vec3(0, 5, 0), Vec3(0.3f, 1, 0.3f));
    upper->isKinematic = true;
    Rigidbody* lower = DynamicBox("Lower", Vec3(0, 4, 0), Vec3(0.3f, 1, 0.3f));
    auto* joint = lower->object()->AddComponent<CharacterJoint>();
    joint->connectedBody = upper;
    joint->anchor = Vec3(0, 0.5f, 0);
    // The twist axis runs along the boxes' length, so spinning about y is pure twist, and the
    // swing axis stands at a right angle to it.
    joint->axis = Vec3(0, 1, 0);
    joint->swingAxis = Vec3(1, 0, 0);
    joint->lowTwistLimit = 0;
    joint->highTwistLimit = 60;
    Steps(1);
    lower->setAngularVelocity(Vec3(0, c.spin, 0));
    float lo = 1e9f, hi = -1e9f;
    // 60 degrees at 5 rad/s takes about 0.21 s, so 60 steps are ample to reach the limit and to
    // show whether it holds.
    for (int i = 0; i < 60; ++i) {
      Steps(1);
      Quat rel = glm::inverse(upper->transform()->rotation()) * lower->transform()->rotation();
      // A turn by an angle a about y has y = sin(a/2) and w = cos(a/2): 0.5 and 0.866 give 2 * 30
      // = 60 degrees.
      float twist = 2 * std::atan2(rel.y, rel.w) * math::kRad2Deg;
      lo = std::min(lo, twist);
      hi = std::max(hi, twist);
    }
    // One step of spin (5.7 degrees) may pass a limit before it holds.
    EXPECT_GT(lo, -7.0f) << c.spin;
    EXPECT_LT(hi, 67.0f) << c.spin;
    // A positive spin runs up to the high limit of 60. A negative one starts on the low limit of 0
    // and is stopped there.
    EXPECT_NEAR(c.spin > 0 ? hi : lo, c.reach, 7.0f) << c.spin;
    world.Destroy(upper->object());
    world.Destroy(lower->object());
    Steps(1);
  }
}

TEST_F(BodyTest, AJointWithoutAConnectedBodyHangsFromTheWorld) {
  Rigidbody* bob = DynamicBox("Bob", Vec3(0, 2, 0), Vec3(0.2f, 0.2f, 0.2f));
  auto* joint = bob->object()->AddComponent<CharacterJoint>();
  // The anchor lies 1 m above the bob, at y = 3 in the world, and that point must stay fixed while
  // the bob hangs from it.
  joint->anchor = Vec3(0, 1, 0);
  joint->swing1Limit = joint->swing2Limit = 177;
  Steps(100);
  EXPECT_TRUE(joint->isFormed());
  EXPECT_NEAR(glm::distance(bob->transform()->TransformPoint(joint->anchor), Vec3(0, 3, 0)), 0,
              0.05f);
}

TEST_F(BodyTest, ABadMassIsLoggedOnceAndOneKilogramIsUsed) {
  Rigidbody* rb = DynamicBox("Crate", Vec3(0), Vec3(1, 1, 1));
  rb->mass = -2;
  Steps(5);
  EXPECT_EQ(world.log().Count("Crate (Rigidbody): mass"), 1u);
  Physics::setGravity(Vec3(0));
  // Clears the speed gained while falling, so that what is measured comes from the impulse alone.
  rb->setVelocity(Vec3(0));
  rb->AddForce(Vec3(3, 0, 0), ForceMode::Impulse);
  Steps(1);
  // An impulse of 3 on the substituted 1 kg gives 3 m/s; dividing by the given -2 would give -1.5.
  EXPECT_NEAR(rb->velocity().x, 3, 1e-3f);
}

}  // namespace
}  // namespace hollow::test

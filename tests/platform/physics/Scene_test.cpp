/*
 * Exercises the physics components from level file to simulation. The first test parses a JSON
 * level, builds a World from it, compares component fields with the numbers written in the JSON,
 * then casts rays and steps the simulation to show that those numbers shape the result. The second
 * keeps two Worlds alive at once and shows that colliders and physics settings stay with their own
 * World. The static Physics calls carry no World argument, so a World::Scope has to be alive
 * around them to choose which one they act on.
 */
#include "PhysicsFixture.h"
#include "platform/engine/SceneParser.h"

namespace hollow::test {
namespace {

// Every physics component with its fields set the way a level designer writes them.
const char* kLevel = R"({"objects": [
  {"name": "Floor", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
  {"name": "Zone", "position": [0, 1, 10], "layer": 9,
   "components": [{"type": "SphereCollider", "fields": {"radius": 1.5, "isTrigger": true,
                                                        "center": [0, 0.5, 0]}}]},
  {"name": "Ramp", "components": [{"type": "MeshCollider", "fields": {
      "vertices": [[-1, 0, 4], [1, 0, 4], [1, 1, 6], [-1, 1, 6]],
      "triangles": [0, 1, 2, 0, 2, 3]}}]},
  {"name": "Upper", "id": "upper", "position": [5, 5, 0],
   "components": [{"type": "Rigidbody", "fields": {"isKinematic": true}},
                  {"type": "CapsuleCollider", "fields": {"radius": 0.2, "height": 1,
                                                         "direction": 0}}]},
  {"name": "Lower", "position": [5, 4, 0],
   "components": [{"type": "Rigidbody", "fields": {"mass": 3, "drag": 0.5, "angularDrag": 1,
                                                   "useGravity": true, "collisionDetection": 1,
                                                   "interpolation": 1}},
                  {"type": "BoxCollider", "fields": {"size": [0.3, 1, 0.3]}},
                  {"type": "CharacterJoint", "fields": {"connectedBody": {"ref": "upper"},
                      "anchor": [0, 0.5, 0], "axis": [0, 1, 0], "swingAxis": [1, 0, 0],
                      "lowTwistLimit": -10, "highTwistLimit": 30, "swing1Limit": 20,
                      "swing2Limit": 25}}]},
  {"name": "Player", "position": [0, 1.1, -5],
   "components": [{"type": "CharacterController", "fields": {"height": 1.8, "radius": 0.4,
       "center": [0, 0.1, 0], "slopeLimit": 50, "stepOffset": 0.25, "skinWidth": 0.05}}]}
]})";

TEST(PhysicsSceneTest, SceneFilesSetEveryPhysicsField) {
  World world;
  World::Scope scope(&world);
  std::string error;
  auto data = SceneParser::Parse(kLevel, "level.json", error);
  ASSERT_TRUE(data) << error;
  world.Build(*data);
  // The streamed message is evaluated only when the check fails, so front() is reached only with
  // at least one entry in the log.
  EXPECT_TRUE(world.log().entries().empty()) << world.log().entries().front().text;

  auto* zone = world.Find("Zone")->GetComponent<SphereCollider>();
  EXPECT_TRUE(zone->isTrigger);
  EXPECT_FLOAT_EQ(zone->radius, 1.5f);
  EXPECT_EQ(zone->center, Vec3(0, 0.5f, 0));
  auto* capsule = world.Find("Upper")->GetComponent<CapsuleCollider>();
  // The level stores the direction as a number, and 0 must arrive as the X axis.
  EXPECT_EQ(capsule->direction, CapsuleCollider::Direction::X);
  auto* lower = world.Find("Lower")->GetComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(lower->mass, 3);
  EXPECT_FLOAT_EQ(lower->drag, 0.5f);
  EXPECT_EQ(lower->collisionDetection, CollisionDetectionMode::Continuous);
  EXPECT_EQ(lower->interpolation, RigidbodyInterpolation::Interpolate);
  auto* joint = world.Find("Lower")->GetComponent<CharacterJoint>();
  // The level's "ref" names the object's id, "upper", while the field holds a component. Building
  // therefore has to resolve the id to that object's Rigidbody.
  EXPECT_EQ(joint->connectedBody.get(), world.Find("Upper")->GetComponent<Rigidbody>());
  EXPECT_FLOAT_EQ(joint->highTwistLimit, 30);
  auto* cc = world.Find("Player")->GetComponent<CharacterController>();
  EXPECT_FLOAT_EQ(cc->height, 1.8f);
  EXPECT_FLOAT_EQ(cc->stepOffset, 0.25f);
  EXPECT_EQ(cc->center, Vec3(0, 0.1f, 0));

  // And they act on them.
  RaycastHit hit;
  // The ramp rises from y 0 at z 4 to y 1 at z 6, so a ray straight down at z 5 meets it at y 0.5.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 5), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider->object()->name(), "Ramp");
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  // The sphere's centre is the object's y 1 plus the centre offset 0.5, and adding the radius 1.5
  // puts its top at 3.0. Zone is a trigger, so this hit also relies on queries reporting triggers.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 10), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, zone);
  EXPECT_NEAR(hit.point.y, 3.0f, 1e-3f);
  // The controller stands at z -5 with radius 0.4, so a ray coming from z -10 touches it at -5.4.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1.1f, -10), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider, cc);
  EXPECT_NEAR(hit.point.z, -5.4f, 5e-3f);
  // Fifty steps of 0.02 s simulate one second, long enough for an unjointed body to fall far
  // beyond the tolerance below.
  for (int i = 0; i < 50; ++i) world.Step(0.02f);
  EXPECT_TRUE(joint->isFormed());
  // Lower starts at y 4 and its anchor is 0.5 above its origin, which gives the world point (5,
  // 4.5, 0). Upper is kinematic and does not fall, so the joint must hold the anchor there.
  EXPECT_NEAR(glm::distance(world.Find("Lower")->transform()->TransformPoint(joint->anchor),
                            Vec3(5, 4.5f, 0)),
              0, 0.05f);
}

TEST(PhysicsSceneTest, EachWorldHasItsOwnPhysics) {
  World host, guest;
  host.CreateObject("Wall")->AddComponent<BoxCollider>();
  {
    // The inner block ends this scope before the host's begins, so the settings changed here are
    // made while guest is current and are then looked for in host.
    World::Scope scope(&guest);
    EXPECT_FALSE(Physics::Raycast(Vec3(0, 0, -5), Vec3(0, 0, 1)));
    Physics::IgnoreLayerCollision(3, 4);
    Physics::queriesHitTriggers = false;
  }
  World::Scope scope(&host);
  EXPECT_TRUE(Physics::Raycast(Vec3(0, 0, -5), Vec3(0, 0, 1)));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 4));
  EXPECT_TRUE(Physics::queriesHitTriggers);
}

}  // namespace
}  // namespace hollow::test

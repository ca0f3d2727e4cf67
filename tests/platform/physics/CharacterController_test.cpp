/*
 * Drives CharacterController::Move through small scenes and checks where the capsule ends up,
 * which collision flags come back and what is logged. A typical test builds its scene with the
 * fixture's helpers, then repeats a small horizontal motion joined to a drop of 0.2, so that the
 * floor keeps carrying the character. Move changes the transform at once, so positions are read
 * straight after it, while bodies such as a pushed crate need the world steps run in between.
 * Limits are built from the character's own radius and skinWidth rather than from fixed numbers.
 */
#include "PhysicsFixture.h"

namespace hollow::test {
namespace {

class CharacterTest : public PhysicsTest {
 protected:
  // Inverts the placement done by Character(): the centre stands half the height plus the skin
  // above the feet, so a character resting on the floor gives about 0.
  static float Feet(const CharacterController* cc) {
    return cc->transform()->position().y - cc->height * 0.5f - cc->skinWidth;
  }
  /// A ramp rising along +x from x = 1 at `degrees`, 10 m wide around `z`.
  MeshCollider* Ramp(float degrees, float z) {
    // The rise follows from the angle: 20 degrees over a run of 6 gives about 2.18, so that ramp
    // ends at x = 7, y = 2.18.
    float run = 6, rise = run * std::tan(degrees * math::kDeg2Rad);
    auto* mesh = world.CreateObject("Ramp")->AddComponent<MeshCollider>();
    // Both triangles share the diagonal from corner 0 to corner 2 and are wound so that their
    // normals point up and back towards -x, facing the walker.
    mesh->SetMesh({{1, 0, z - 5}, {1, 0, z + 5}, {1 + run, rise, z + 5}, {1 + run, rise, z - 5}},
                  {0, 1, 2, 0, 2, 3});
    return mesh;
  }
};

TEST_F(CharacterTest, SlidesAlongAWallAndNeverPassesItEvenInOneHugeMove) {
  Floor();
  Box("Wall", Vec3(2, 2, 0), Vec3(1, 4, 40));  // face at x = 1.5
  CharacterController* cc = Character("Player", Vec3(0, 0, 0));
  // Thirty diagonal moves ask for 3 m along x and z alike. The wall takes away the x part, yet z
  // must still come close to the full 3.
  Walk(cc, Vec3(0.1f, 0, 0.1f), 30);
  Vec3 p = cc->transform()->position();
  EXPECT_LT(p.x, 1.5f - cc->radius);
  EXPECT_GT(p.x, 1.5f - cc->radius - cc->skinWidth - 0.02f);
  EXPECT_GT(p.z, 2.5f);  // kept going along the wall
  CollisionFlags flags = cc->Move(Vec3(0.1f, -0.2f, 0));
  EXPECT_TRUE(HasAny(flags, CollisionFlags::Sides));
  EXPECT_TRUE(HasAny(flags, CollisionFlags::Below));

  // One move of 1000 m must be stopped on its way: a test of the end position alone would find
  // free space far beyond the wall.
  cc->Move(Vec3(1000, 0, 3));
  EXPECT_LT(cc->transform()->position().x, 1.5f - cc->radius);
  // A wall thinner than any step of the way.
  Box("Foil", Vec3(-3, 2, 0), Vec3(0.02f, 4, 40));
  cc->Move(Vec3(-1000, 0, 0));
  EXPECT_GT(cc->transform()->position().x, -3 + cc->radius);
}

TEST_F(CharacterTest, ClimbsAStepUpToStepOffsetButNoHigher) {
  Floor();
  struct Case {
    float height;
    bool climbs;
  } cases[] = {{0.2f, true}, {0.28f, true}, {0.45f, false}, {0.8f, false}};
  std::vector<CharacterController*> walkers;
  float z = 0;
  for (const Case& c : cases) {
    // The step spans x = 1 to 4, and 40 moves of 0.1 take an unhindered walker from -1 to 3, so a
    // climber ends up standing on it. Lanes lie 12 m apart and the boxes are 10 m deep, so
    // neighbouring lanes do not touch.
    Box("Step", Vec3(2.5f, c.height * 0.5f, z), Vec3(3, c.height, 10));
    walkers.push_back(Character("Walker", Vec3(-1, 0, z)));
    z += 12;
  }
  for (int i = 0; i < 40; ++i) {
    for (CharacterController* cc : walkers) cc->Move(Vec3(0.1f, -0.2f, 0));
    Steps(1);
  }
  for (size_t i = 0; i < walkers.size(); ++i) {
    const Case& c = cases[i];
    CharacterController* cc = walkers[i];
    if (c.climbs) {
      EXPECT_NEAR(Feet(cc), c.height, 0.02f) << c.height;
      EXPECT_GT(cc->transform()->position().x, 2.5f) << c.height;
    } else {
      EXPECT_NEAR(Feet(cc), 0, 0.02f) << c.height;
      EXPECT_LT(cc->transform()->position().x, 1 - cc->radius) << c.height;
    }
    EXPECT_TRUE(cc->isGrounded()) << c.height;
  }
}

TEST_F(CharacterTest, WalksUnderALintelLowerThanItsStepLiftWouldReach) {
  Floor();
  // A wall across x = 2 with a doorway 1.4 m wide and 2.2 m high around z = 0: the
  // standing capsule (2.16 m with its skin) fits, lifted by a step it would not.
  Box("WallSouth", Vec3(2, 2, -5.7f), Vec3(0.2f, 4, 10));
  Box("WallNorth", Vec3(2, 2, 5.7f), Vec3(0.2f, 4, 10));
  Box("Lintel", Vec3(2, 3.1f, 0), Vec3(0.2f, 1.8f, 1.4f));
  CharacterController* cc = Character("Walker", Vec3(0, 0, 0));
  for (int i = 0; i < 40; ++i) {
    // Unhindered, the walker reaches x = 4. Were the capsule raised for a step without regard to
    // the headroom, it would catch on the lintel at y = 2.2 and stop short of x = 3.
    cc->Move(Vec3(0.1f, -0.2f, 0));
    Steps(1);
  }
  EXPECT_GT(cc->transform()->position().x, 3.0f);
  EXPECT_NEAR(Feet(cc), 0, 0.02f);
}

TEST_F(CharacterTest, WalksUpSlopesWithinTheLimitAndStopsAtSteeperOnes) {
  Floor();
  struct Case {
    float degrees;
    bool climbs;
  } cases[] = {{20, true}, {40, true}, {55, false}, {70, false}};
  std::vector<CharacterController*> walkers;
  float z = 0;
  for (const Case& c : cases) {
    Ramp(c.degrees, z);
    walkers.push_back(Character("Walker", Vec3(0, 0, z)));
    z += 12;
  }
  for (int i = 0; i < 60; ++i) {
    // Sixty moves cover 4.8 m, which is 3.8 m past the foot of the ramp: about 1.38 m up at 20
    // degrees, hence the bound of 1. On the steep ramps a little creep is tolerated, up to 0.35.
    for (CharacterController* cc : walkers) cc->Move(Vec3(0.08f, -0.2f, 0));
    Steps(1);
  }
  for (size_t i = 0; i < walkers.size(); ++i) {
    const Case& c = cases[i];
    float feet = Feet(walkers[i]);
    if (c.climbs) {
      EXPECT_GT(feet, 1.0f) << c.degrees;
    } else {
      EXPECT_LT(feet, 0.35f) << c.degrees;
    }
  }
}

TEST_F(CharacterTest, ReportsGroundCeilingAndTheVelocityOfItsLastMove) {
  Floor();
  Box("Ceiling", Vec3(10, 3.5f, 0), Vec3(4, 1, 4));  // underside at y = 3
  CharacterController* cc = Character("Player", Vec3(0, 0, 0));
  Steps(1);
  CollisionFlags flags = cc->Move(Vec3(0.1f, -0.2f, 0));
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_EQ(flags, CollisionFlags::Below);
  EXPECT_EQ(cc->collisionFlags(), flags);
  // Velocity is the distance really covered over the step of 0.02 s: 0.1 / 0.02 = 5 along x, but 0
  // along y because the floor stopped the drop.
  EXPECT_NEAR(cc->velocity().x, 0.1f / 0.02f, 1e-2f);
  EXPECT_NEAR(cc->velocity().y, 0, 1e-2f);

  // In mid-air the same drop is carried out in full, so y shows -0.2 / 0.02 = -10 and the earlier
  // ground contact is forgotten.
  cc->transform()->setPosition(Vec3(0, 6, 0));
  flags = cc->Move(Vec3(0, -0.2f, 0));
  EXPECT_FALSE(cc->isGrounded());
  EXPECT_EQ(flags, CollisionFlags::None);
  EXPECT_NEAR(cc->velocity().y, -10, 1e-2f);

  cc->transform()->setPosition(Vec3(10, 1.5f, 0));
  flags = cc->Move(Vec3(0, 1, 0));
  EXPECT_TRUE(HasAny(flags, CollisionFlags::Above));
  EXPECT_LT(cc->transform()->position().y + cc->height * 0.5f, 3.0f);
}

TEST_F(CharacterTest, CharactersBlockEachOtherAndIgnoreTheirOwnColliders) {
  Floor();
  CharacterController* a = Character("A", Vec3(0, 0, 0));
  CharacterController* b = Character("B", Vec3(3, 0, 0));
  // A hit box inside A's own capsule must not hold A back.
  Object* hitbox = world.CreateObject("Hitbox", a->transform());
  hitbox->AddComponent<BoxCollider>()->size = Vec3(0.6f, 1.5f, 0.6f);
  // A is asked for 4 m although B stands 3 m away, so B must stop it. The gap between centres then
  // lies between two radii and two radii plus both skins.
  Walk(a, Vec3(0.1f, 0, 0), 40);
  float gap = b->transform()->position().x - a->transform()->position().x;
  EXPECT_GT(gap, 2 * a->radius);
  EXPECT_LT(gap, 2 * a->radius + 2 * a->skinWidth);
}

TEST_F(CharacterTest, KinematicBodiesBlockTheWayDynamicOnesDoNot) {
  Floor();
  Rigidbody* gate = DynamicBox("Gate", Vec3(2, 1, 0), Vec3(0.5f, 2, 4));
  // Kinematic, the gate keeps its place and its near face at x = 2 - 0.25 = 1.75 stops the walker.
  // The light crate in the other lane stays dynamic and must give way.
  gate->isKinematic = true;
  Rigidbody* crate = DynamicBox("Crate", Vec3(2, 0.25f, 6), Vec3(0.5f, 0.5f, 0.5f), 0.2f);
  CharacterController* blocked = Character("Blocked", Vec3(0, 0, 0));
  CharacterController* free = Character("Free", Vec3(0, 0, 6));
  for (int i = 0; i < 40; ++i) {
    blocked->Move(Vec3(0.1f, -0.2f, 0));
    free->Move(Vec3(0.1f, -0.2f, 0));
    Steps(1);
  }
  EXPECT_LT(blocked->transform()->position().x, 1.75f - blocked->radius);
  EXPECT_GT(free->transform()->position().x, 3.5f);
  EXPECT_NE(crate->transform()->position(), Vec3(2, 0.25f, 6));  // shoved aside
}

TEST_F(CharacterTest, GeometryThatMovedIntoTheCapsuleIsLeftBehind) {
  Floor();
  CharacterController* cc = Character("Player", Vec3(0, 0, 0));
  Walk(cc, Vec3(0), 2);
  // A door swung into the character's side.
  Box("Door", Vec3(0.6f, 1, 0), Vec3(0.4f, 2, 2));
  // The door reaches in to x = 0.4, so a move with no sideways part still has to shift the capsule
  // left, without lifting it off the floor.
  cc->Move(Vec3(0, -0.2f, 0));
  EXPECT_LT(cc->transform()->position().x, 0.4f - cc->radius + 1e-3f);
  EXPECT_NEAR(Feet(cc), 0, 0.02f);

  // Pressed against a thin wall by something moving in from the other side, it stays
  // on its side of the wall rather than being pushed through.
  CharacterController* pressed = Character("Pressed", Vec3(0, 0, 10));
  Walk(pressed, Vec3(0), 2);
  float face = -pressed->radius - pressed->skinWidth;
  Box("Wall", Vec3(face - 0.05f, 1, 10), Vec3(0.1f, 2, 4));
  // The left side of this box is at radius - 0.7, so getting clear of it leftwards would need a
  // centre at x = -0.7 or beyond, against the wall.
  Box("Monster", Vec3(pressed->radius - 0.7f + 0.2f, 1, 10), Vec3(0.4f, 2, 0.6f));
  pressed->Move(Vec3(0, -0.2f, 0));
  EXPECT_GT(pressed->transform()->position().x, face);
}

TEST_F(CharacterTest, TheCapsuleIsHitByRaysAndRisesWithAShorterHeight) {
  Floor();
  CharacterController* cc = Character("Player", Vec3(0, 0, 0));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(-5, 1, 0), Vec3(1, 0, 0), hit));
  EXPECT_EQ(hit.collider, cc);
  EXPECT_EQ(hit.object, cc->object());
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_NEAR(hit.point.x, -cc->radius, 5e-3f);
  // Crouching shortens the capsule about its middle: the top drops.
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
  EXPECT_NEAR(hit.point.y, cc->transform()->position().y + 1, 1e-3f);
  // No world step follows, so the next ray must already meet the shorter capsule: 1.2 / 2 = 0.6
  // above the centre.
  cc->height = 1.2f;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
  EXPECT_NEAR(hit.point.y, cc->transform()->position().y + 0.6f, 1e-3f);
}

TEST_F(CharacterTest, MovingADisabledControllerOrByANonFiniteMotionDoesNothing) {
  Floor();
  CharacterController* cc = Character("Player", Vec3(0, 0, 0));
  Vec3 start = cc->transform()->position();
  cc->setEnabled(false);
  EXPECT_EQ(cc->Move(Vec3(1, 0, 0)), CollisionFlags::None);
  // The repeated call is there for the log check below: two refused moves leave a single message.
  cc->Move(Vec3(1, 0, 0));
  EXPECT_EQ(cc->transform()->position(), start);
  EXPECT_EQ(world.log().Count("Player (CharacterController): Move on a disabled controller"), 1u);
  cc->setEnabled(true);
  cc->Move(Vec3(std::nanf(""), 0, 0));
  EXPECT_EQ(cc->transform()->position(), start);
  EXPECT_TRUE(world.log().Contains("is not finite"));
}

}  // namespace
}  // namespace hollow::test

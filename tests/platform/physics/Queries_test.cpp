/*
 * Checks the Physics queries (rays, sphere casts and overlaps) against small scenes whose answers
 * can be worked out by hand. Most tests start from TwoWalls, which puts two boxes on different
 * layers in line along +z, and compare the name given by FirstHit. Many change the scene and query
 * again without a world step, so a query has to pick up moved, resized, switched or relayered
 * colliders by itself. The remaining tests cover filters by layer, trigger and predicate, what a
 * hit reports for bodies with child colliders, and how unusable input is refused.
 */
#include "PhysicsFixture.h"

namespace hollow::test {
namespace {

using Q = QueryTriggerInteraction;
constexpr int kLayerA = 9;
constexpr int kLayerB = 10;

class QueryTest : public PhysicsTest {
 protected:
  // Along +z from the origin: Near (layer A) at z = 5, Far (layer B) at z = 10.
  void TwoWalls() {
    // At 0.5 m thick, the front faces lie at z = 4.75 and z = 9.75. These are the distances the
    // tests expect or bracket.
    near = Box("Near", Vec3(0, 0, 5), Vec3(2, 2, 0.5f), kLayerA);
    far = Box("Far", Vec3(0, 0, 10), Vec3(2, 2, 0.5f), kLayerB);
  }
  // Gives the name of the object that holds the nearest collider, or "none" without a hit, so that
  // tables of cases can compare plain text. For a collider on a child of a body this is the
  // child's name, not the body's.
  std::string FirstHit(Vec3 origin, Vec3 dir, float maxDistance = Physics::kInfinity,
                       int mask = Physics::kDefaultRaycastLayers, Q q = Q::UseGlobal) {
    RaycastHit hit;
    if (!Physics::Raycast(origin, dir, hit, maxDistance, mask, q)) return "none";
    return hit.collider->object()->name();
  }
  BoxCollider* near = nullptr;
  BoxCollider* far = nullptr;
};

TEST_F(QueryTest, RaycastReportsTheNearestHitWithPointNormalAndDistance) {
  TwoWalls();
  RaycastHit hit;
  // The direction has length 2 on purpose: the distance must still come out as 4.75 in world
  // units, not halved. The offset of 0.5 in x shows that the hit point keeps the ray's own line.
  ASSERT_TRUE(Physics::Raycast(Vec3(0.5f, 0, 0), Vec3(0, 0, 2), hit));
  EXPECT_EQ(hit.collider, near);
  EXPECT_EQ(hit.object, near->object());
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_NEAR(hit.distance, 4.75f, 1e-3f);
  EXPECT_NEAR(glm::distance(hit.point, Vec3(0.5f, 0, 4.75f)), 0, 1e-3f);
  EXPECT_NEAR(glm::distance(hit.normal, Vec3(0, 0, -1)), 0, 1e-3f);
  EXPECT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1)));
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, -1)));
}

TEST_F(QueryTest, RaycastHonoursLayerMaskAndMaxDistance) {
  TwoWalls();
  struct Case {
    float maxDistance;
    int mask;
    // The limits bracket the faces: 4.7 ends just short of Near at 4.75 and 4.8 just reaches it,
    // while 9.7 falls short of Far at 9.75. A mask for Far's layer lets the ray pass through Near
    // as if it were not there.
    const char* expected;
  } cases[] = {
      {100, Physics::kDefaultRaycastLayers, "Near"},
      {100, 1 << kLayerB, "Far"},
      {100, 1 << DEFAULT_LAYER, "none"},
      {4.7f, Physics::kDefaultRaycastLayers, "none"},
      {4.8f, Physics::kDefaultRaycastLayers, "Near"},
      {9.7f, 1 << kLayerB, "none"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1), c.maxDistance, c.mask), c.expected)
        << "max " << c.maxDistance << " mask " << c.mask;
}

TEST_F(QueryTest, IgnoreRaycastLayerIsSkippedUnlessAskedFor) {
  TwoWalls();
  near->object()->setLayer(IGNORE_RAYCAST_LAYER);
  // The default mask leaves this layer out, so the ray goes on to Far. Sphere casts and
  // CheckSphere below must follow the same default, and kAllLayers brings the wall back for them
  // too.
  EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1)), "Far");
  EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1), 100, Physics::kAllLayers), "Near");
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast(Vec3(0), 0.3f, Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider, far);
  ASSERT_TRUE(Physics::SphereCast(Vec3(0), 0.3f, Vec3(0, 0, 1), hit, 100, Physics::kAllLayers));
  EXPECT_EQ(hit.collider, near);
  EXPECT_FALSE(Physics::CheckSphere(Vec3(0, 0, 5), 0.1f));
  EXPECT_TRUE(Physics::CheckSphere(Vec3(0, 0, 5), 0.1f, Physics::kAllLayers));
}

TEST_F(QueryTest, TriggersAreHitByTheGlobalSettingOrThePerQueryChoice) {
  TwoWalls();
  near->isTrigger = true;
  struct Case {
    bool global;
    Q query;
    // Near is the trigger, so "Near" means triggers were hit and "Far" that they were passed over.
    // The global flag decides under UseGlobal alone; Collide and Ignore win over it whichever way
    // it is set.
    const char* expected;
  } cases[] = {
      {true, Q::UseGlobal, "Near"}, {false, Q::UseGlobal, "Far"}, {false, Q::Collide, "Near"},
      {true, Q::Ignore, "Far"},     {true, Q::Collide, "Near"},   {false, Q::Ignore, "Far"},
  };
  EXPECT_TRUE(Physics::queriesHitTriggers);  // the default
  for (const Case& c : cases) {
    Physics::queriesHitTriggers = c.global;
    EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1), 100, Physics::kDefaultRaycastLayers, c.query),
              c.expected)
        << "global " << c.global << " query " << static_cast<int>(c.query);
    // The small sphere sits at Near's centre and reaches nothing else, so the count is 1 when
    // triggers are taken and 0 when not. This holds overlaps to the same table as rays.
    std::vector<Collider*> inside =
        Physics::OverlapSphere(Vec3(0, 0, 5), 0.1f, Physics::kAllLayers, c.query);
    EXPECT_EQ(inside.size(), std::string(c.expected) == "Near" ? 1u : 0u);
  }
}

TEST_F(QueryTest, DisabledInactiveAndDestroyedCollidersAreNotHit) {
  TwoWalls();
  // Switching a component or its object off and on must show in the very next query, with no step
  // between. Destruction is the exception here: it is checked after one step.
  near->setEnabled(false);
  EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1)), "Far");
  near->setEnabled(true);
  EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1)), "Near");
  near->object()->SetActive(false);
  EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1)), "Far");
  EXPECT_FALSE(Physics::CheckSphere(Vec3(0, 0, 5), 0.1f, Physics::kAllLayers));
  near->object()->SetActive(true);
  EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1)), "Near");
  world.Destroy(near->object());
  Steps(1);
  EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1)), "Far");
}

TEST_F(QueryTest, QueriesSeeWhatMovedThisFrameAndLayerChanges) {
  TwoWalls();
  // Each change moves the front face by a known amount: 2 - 0.25 = 1.75 after the move, 2 - 1 =
  // 1.0 once the scale makes it 2 m thick, and 2 - 0.5 = 1.5 when the size is halved at that
  // scale.
  near->transform()->setPosition(Vec3(0, 0, 2));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 1.75f, 1e-3f);
  near->transform()->setLocalScale(Vec3(1, 1, 4));  // now 2 m thick
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
  near->size = Vec3(2, 2, 0.25f);  // 1 m thick at that scale
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
  near->object()->setLayer(kLayerB);
  EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1), 100, 1 << kLayerA), "none");
}

TEST_F(QueryTest, RepeatedQueriesStillSeeAParentMovedATriggerFlippedAndAColliderAdded) {
  // Queries in a row reuse the last sync; each of these changes must still show at once.
  TwoWalls();
  Object* holder = world.CreateObject("Holder");
  near->transform()->SetParent(holder->transform());
  // Asked twice with nothing changed in between, so that a kept sync is in use before the parent
  // moves. A change made through the parent does not touch the wall's own local position, which
  // makes it easy to miss.
  EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1)), "Near");
  EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1)), "Near");
  holder->transform()->setPosition(Vec3(5, 0, 0));  // the wall goes with its parent
  EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1)), "Far");
  EXPECT_EQ(FirstHit(Vec3(5, 0, 0), Vec3(0, 0, 1)), "Near");
  // With Near now at x = 5, Far is the last thing on this line, so ignoring triggers leaves
  // nothing to hit.
  far->isTrigger = true;
  EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1), Physics::kInfinity, Physics::kDefaultRaycastLayers,
                     Q::Ignore),
            "none");
  Box("Close", Vec3(0, 0, 1), Vec3(2, 2, 0.5f));
  EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1)), "Close");
}

TEST_F(QueryTest, AQueryBurstSyncsOnceAndTheNextQueryAfterItSeesWhatChanged) {
  TwoWalls();
  {
    // The burst lives for this inner block, and the wall is moved after it has ended. The query
    // that follows must therefore look at the scene afresh and miss Near, now at x = 5.
    Physics::QueryBurst burst;
    EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1)), "Near");
    EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1)), "Near");
  }
  near->transform()->setPosition(Vec3(5, 0, 5));
  EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1)), "Far");
}

TEST_F(QueryTest, ARayStartingInsideAColliderPassesThroughIt) {
  // The monster's eye sits inside its own capsule.
  world.CreateObject("Self")->AddComponent<CapsuleCollider>();
  Sphere("Ball", Vec3(0, 0, 0.2f), 0.5f);  // also around the origin
  Box("Wall", Vec3(0, 0, 6), Vec3(2, 2, 1));
  // The origin lies inside both the capsule and the ball, whose surface is left at z = 0.7.
  // Neither the start nor the way out may count as a hit, so the first one is the wall.
  EXPECT_EQ(FirstHit(Vec3(0), Vec3(0, 0, 1)), "Wall");
}

TEST_F(QueryTest, ChildCollidersOfABodyReportTheBodyAndKeepTheirOwnLayers) {
  Object* body = world.CreateObject("Body");
  body->transform()->setPosition(Vec3(0, 0, 5));
  auto* rb = body->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  Object* front = world.CreateObject("Front", body->transform());
  front->transform()->setLocalPosition(Vec3(0, 0, -1));
  front->setLayer(kLayerA);
  front->AddComponent<BoxCollider>();
  Object* back = world.CreateObject("Back", body->transform());
  back->transform()->setLocalPosition(Vec3(0, 0, 1));
  back->setLayer(kLayerB);
  auto* backBox = back->AddComponent<BoxCollider>();
  // The two child colliders join the parent's Rigidbody, so the physics world holds a single body
  // for the three objects.
  EXPECT_EQ(PhysicsWorld::Of(world).bodyCount(), 1u);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
  // A hit names two objects: the collider's own, here the child, and hit.object, which is the one
  // carrying the Rigidbody. With unit boxes at z = 4 and z = 6 the front faces are at 3.5 and 5.5.
  EXPECT_EQ(hit.collider->object(), front);
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_EQ(hit.object, body);
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
  // The mask is tested against the child's layer, so Front is skipped although it belongs to the
  // same body. Contact pairs differ: they follow the layer of the body's object.
  ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100, 1 << kLayerB));
  EXPECT_EQ(hit.collider, backBox);
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  EXPECT_EQ(backBox->attachedRigidbody(), rb);
}

TEST_F(QueryTest, RaycastAllListsEachColliderOnceNearestFirst) {
  TwoWalls();
  Object* mesh = world.CreateObject("Mesh");
  auto* mc = mesh->AddComponent<MeshCollider>();
  // Two crossing quads at z = 7: the ray meets several triangles of one collider.
  mc->SetMesh({{-1, -1, 7},
               {1, -1, 7},
               {1, 1, 7},
               {-1, 1, 7},
               {0, -1, 6.5f},
               {0, 1, 6.5f},
               {0, 1, 7.5f},
               {0, -1, 7.5f}},
              {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
  std::vector<RaycastHit> hits = Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1));
  // The ray runs through the diagonal shared by the first quad's triangles and lies in the plane
  // of the second quad, yet the mesh must appear once, between the walls.
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider, near);
  EXPECT_EQ(hits[1].collider, mc);
  EXPECT_EQ(hits[2].collider, far);
  EXPECT_LE(hits[1].distance, 7.0f + 1e-3f);
  EXPECT_TRUE(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), 4).empty());
}

TEST_F(QueryTest, SphereCastMeetsTheFirstSurfaceAndSkipsWhatItStartsIn) {
  Floor();
  Box("Ceiling", Vec3(0, 3.5f, 0), Vec3(10, 1, 10));
  Box("Wall", Vec3(0, 0.5f, 5), Vec3(10, 10, 1));
  RaycastHit hit;
  // Swept forward just above the floor: the wall's face at z = 4.5.
  ASSERT_TRUE(Physics::SphereCast(Vec3(0, 1, 0), 0.5f, Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->object()->name(), "Wall");
  // The distance is how far the centre travels, not where the surfaces meet: the face at 4.5 less
  // the radius 0.5 gives 4.0, while hit.point lies on the face itself. A limit of 3.9 therefore
  // finds nothing.
  EXPECT_NEAR(hit.distance, 4.0f, 1e-2f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-2f);
  EXPECT_NEAR(glm::distance(hit.normal, Vec3(0, 0, -1)), 0, 1e-2f);
  EXPECT_FALSE(Physics::SphereCast(Vec3(0, 1, 0), 0.5f, Vec3(0, 0, 1), hit, 3.9f));
  // From the foot of a capsule, as the crouch check does: the floor it touches does
  // not count, the ceiling does.
  ASSERT_TRUE(Physics::SphereCast(Vec3(0, 0, 0), 0.5f, Vec3(0, 1, 0), hit, 10));
  EXPECT_EQ(hit.collider->object()->name(), "Ceiling");
  // The ceiling's underside is at y = 3 and the sphere stops one radius below it, so its centre
  // rises 2.5 from y = 0.
  EXPECT_NEAR(hit.distance, 2.5f, 1e-2f);
}

TEST_F(QueryTest, OverlapSphereListsTouchingCollidersByMask) {
  TwoWalls();
  Sphere("Ball", Vec3(0, 0, 6), 0.5f);
  // Sorted because the order in which overlaps are listed is not part of what is checked.
  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->object()->name());
    std::sort(out.begin(), out.end());
    return out;
  };
  // The sphere spans z = 4.9 to 6.1. That reaches into Near, which ends at 5.25, and into the
  // ball, which starts at 5.5. Around z = 8 it lies between the ball's end at 6.5 and Far's face
  // at 9.75.
  EXPECT_EQ(names(Physics::OverlapSphere(Vec3(0, 0, 5.5f), 0.6f)),
            (std::vector<std::string>{"Ball", "Near"}));
  EXPECT_EQ(names(Physics::OverlapSphere(Vec3(0, 0, 5.5f), 0.6f, 1 << kLayerA)),
            (std::vector<std::string>{"Near"}));
  EXPECT_TRUE(Physics::OverlapSphere(Vec3(0, 0, 8), 0.5f).empty());
  EXPECT_TRUE(Physics::CheckSphere(Vec3(0, 0, 5.5f), 0.6f));
  EXPECT_FALSE(Physics::CheckSphere(Vec3(0, 0, 8), 0.5f));
}

TEST_F(QueryTest, OverlapSphereWithAChoiceTestsOnlyWhatItTakes) {
  TwoWalls();
  Sphere("Ball", Vec3(0, 0, 6), 0.5f)->object()->setTag("Player");
  // A body's collider is named by the body's object, as a hit names it.
  Rigidbody* crate = DynamicBox("Crate", Vec3(1.5f, 0, 5.5f), Vec3(0.5f));
  crate->useGravity = false;
  crate->object()->setTag("Player");
  // Lid carries no tag of its own. It is accepted below because the predicate is given the object
  // of the body it belongs to, and that one is tagged.
  Object* lid = world.CreateObject("Lid", crate->transform());
  lid->AddComponent<BoxCollider>()->size = Vec3(0.5f);
  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->object()->name());
    std::sort(out.begin(), out.end());
    return out;
  };
  auto players = [](const Object& o) { return o.CompareTag("Player"); };
  EXPECT_EQ(names(Physics::OverlapSphere(Vec3(0, 0, 5.5f), 1.5f)),
            (std::vector<std::string>{"Ball", "Crate", "Lid", "Near"}));
  // Near overlaps too but fails the predicate, so it drops out while the three others stay. The
  // predicate narrows the overlap and does not replace it.
  EXPECT_EQ(names(Physics::OverlapSphere(Vec3(0, 0, 5.5f), 1.5f, Physics::kAllLayers,
                                         QueryTriggerInteraction::UseGlobal, players)),
            (std::vector<std::string>{"Ball", "Crate", "Lid"}));
  // What it takes must still overlap.
  EXPECT_TRUE(Physics::OverlapSphere(Vec3(0, 0, 3), 1, Physics::kAllLayers,
                                     QueryTriggerInteraction::UseGlobal, players)
                  .empty());
}

TEST_F(QueryTest, UnusableArgumentsHitNothingAndBadOnesAreLogged) {
  TwoWalls();
  RaycastHit hit;
  float nan = std::nanf("");
  // Refused input comes in two kinds. A NaN origin or a negative radius is reported in the log,
  // whereas a zero direction or a negative distance quietly finds nothing, which is why the log is
  // cleared between the two groups.
  EXPECT_FALSE(Physics::Raycast(Vec3(nan, 0, 0), Vec3(0, 0, 1), hit));
  EXPECT_TRUE(world.log().Contains("Raycast: origin"));
  EXPECT_FALSE(Physics::SphereCast(Vec3(0), -1, Vec3(0, 0, 1), hit));
  EXPECT_TRUE(world.log().Contains("SphereCast: radius"));
  world.log().Clear();
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0), hit));
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, -1));
  EXPECT_TRUE(world.log().entries().empty());
  // An ordinary ray must still work after the refused ones.
  EXPECT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
}

TEST_F(QueryTest, BrokenShapesAreLoggedAndTakeNoPart) {
  Object* o = world.CreateObject("Broken");
  o->transform()->setPosition(Vec3(0, 0, 5));
  auto* mesh = o->AddComponent<MeshCollider>();
  // Three vertices allow indices 0 to 2, so 7 makes the whole mesh unusable. The ray gets no hit
  // from it, not even from the vertices that are valid.
  mesh->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 7});
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1)));
  EXPECT_EQ(world.log().Count("Broken (MeshCollider): triangle index 7"), 1u);
  Steps(3);
  EXPECT_EQ(world.log().Count("triangle index 7"), 1u);  // told once, not every step
  // A new mesh replaces the broken one and counts from the next query on, without a step. This
  // triangle surrounds the ray's line x = y = 0, so the ray must hit it.
  mesh->SetMesh({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, {0, 1, 2});
  EXPECT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1)));
}

}  // namespace
}  // namespace hollow::test

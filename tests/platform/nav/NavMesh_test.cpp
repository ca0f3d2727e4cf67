/*
 * Bakes small levels and checks the paths and nearest points they give, along with the input that
 * a bake must refuse. The NavMeshTest cases share one mesh of the test level, made once per suite
 * and read through a const reference, so their order doesn't matter. The NavMeshBuilderTest cases
 * run their own bakes, because there the geometry or the settings are what varies. The expected
 * distances follow from the level's size and the agent radius with some slack, so a change to
 * either means working them out again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "NavTestMaps.h"
#include "platform/nav/NavMeshBuilder.h"

namespace hollow::test {
namespace {

class NavMeshTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    NavBakeResult r = NavMeshBuilder::Bake(TestLevel());
    ASSERT_TRUE(r.mesh) << r.error;
    // The suite takes ownership from the result here, and TearDownTestSuite deletes the mesh.
    mesh_ = r.mesh.release();
  }
  static void TearDownTestSuite() {
    delete mesh_;
    mesh_ = nullptr;
  }
  const NavMesh& mesh() const { return *mesh_; }

  static NavMesh* mesh_;
};
NavMesh* NavMeshTest::mesh_ = nullptr;

// Ignores height and grows the wall's rectangle by margin on each side. The comparisons are
// strict, so a point exactly on the grown edge counts as outside.
bool InsideWallFootprint(Vec3 p, float margin) {
  return std::abs(p.x) < kWallHalfLength + margin && std::abs(p.z) < kWallHalfThickness + margin;
}

TEST_F(NavMeshTest, PathAcrossTheWallGoesAroundIt) {
  const Vec3 from(0, 0, -5), to(0, 0, 5);
  NavPath path = mesh().CalculatePath(from, to);
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  ASSERT_GT(path.corners.size(), 2u);
  EXPECT_LT(glm::distance(path.corners.front(), from), 0.2f);
  EXPECT_LT(glm::distance(path.corners.back(), to), 0.2f);
  // Corners keep the agent's radius (0.5) from the wall, less a cell of rounding.
  for (Vec3 c : path.corners) EXPECT_FALSE(InsideWallFootprint(c, 0.3f)) << c.x << ", " << c.z;
  // Every leg that crosses the wall's line does so beyond its end.
  for (size_t i = 1; i < path.corners.size(); ++i) {
    Vec3 a = path.corners[i - 1], b = path.corners[i];
    // Skips legs that stay on one side of z = 0. For the rest a.z and b.z differ, so the division
    // below can't be by zero.
    if ((a.z < 0) == (b.z < 0)) continue;
    // The share of the leg at which z reaches 0: from z = -1 to z = 3 it is -1 / -4 = 0.25, so x
    // is taken a quarter of the way along.
    float t = a.z / (a.z - b.z);
    float x = a.x + t * (b.x - a.x);
    EXPECT_GT(std::abs(x), kWallHalfLength + 0.3f);
  }
  // Around the nearer end and back: longer than the straight 10 m, not absurdly so.
  EXPECT_GT(path.Length(), 2 * std::sqrt(6.5f * 6.5f + 5 * 5) - 0.5f);
  // Passing the wall's end at x = 6.5 takes two legs of about 8.2 m, so the accepted range is
  // roughly 15.9 to 20 m.
  EXPECT_LT(path.Length(), 20.0f);
}

TEST_F(NavMeshTest, UnreachableGoalGivesPartialPathEndingAtTheNearestReachableEdge) {
  const Vec3 onPlatform(7, kPlatformHeight, -7);
  NavPath path = mesh().CalculatePath({0, 0, -7}, onPlatform);
  ASSERT_EQ(path.status, NavPathStatus::Partial);
  ASSERT_GE(path.corners.size(), 2u);
  Vec3 end = path.corners.back();
  EXPECT_NEAR(end.y, 0, 0.25f);  // still on the floor
  // Just short of the platform's side, kept off it by the agent radius.
  float off = DistanceToPlatform(end);
  EXPECT_GT(off, 0.3f);
  EXPECT_LT(off, 1.0f);
  // The goal at x = 7 is 2 m inside the platform's side at x = 5, and the end may be up to 1 m
  // outside it. Height is left out by setting y to 0 on both points.
  EXPECT_LT(glm::distance(Vec3(end.x, 0, end.z), Vec3(7, 0, -7)), 2 + 1.0f);
}

struct InvalidCase {
  const char* name;
  Vec3 from, to;
};
void PrintTo(const InvalidCase& c, std::ostream* os) {
  *os << c.name;
}

// NavMeshTest already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base. The static mesh is reused, set up and torn down again for
// this suite.
class NavMeshInvalidTest : public NavMeshTest, public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(NavMeshInvalidTest, EndWithoutNearbyPolygonGivesInvalidPath) {
  NavPath path = mesh().CalculatePath(GetParam().from, GetParam().to);
  EXPECT_EQ(path.status, NavPathStatus::Invalid);
  EXPECT_TRUE(path.corners.empty());
}

// Ordered comparisons with NaN are false, so a range check can miss it unless it tests for finite
// values.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Ends, NavMeshInvalidTest,
                         ::testing::Values(InvalidCase{"GoalFarOff", {0, 0, -5}, {60, 0, 60}},
                                           InvalidCase{"GoalHighAbove", {0, 0, -5}, {0, 30, -5}},
                                           InvalidCase{"StartFarOff", {0, 0, 40}, {0, 0, 5}},
                                           InvalidCase{"StartBelowTheFloor", {3, -8, 3}, {0, 0, 5}},
                                           InvalidCase{"GoalNotANumber", {0, 0, -5}, {kNaN, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavMeshTest, SamplePositionFindsTheNearestWalkablePointWithinReach) {
  // The wall's face is at z = 0.25 and the agent radius adds 0.5, so walkable ground starts near z
  // = 0.75. That is why a reach of 0.5 from the wall's middle finds nothing, while 2 succeeds.
  struct Case {
    Vec3 point;
    float maxDistance;
    bool found;
    Vec3 expected;  // when found
    float tolerance;
  } cases[] = {
      {{2, 1, 3}, 2, true, {2, 0, 3}, 0.15f},         // above the floor
      {{2, 1, 3}, 0.5f, false, {}, 0},                // too far above
      {{0, 0, 0.1f}, 2, true, {0, 0, 0.85f}, 0.25f},  // in the wall: the near side
      {{0, 0, 0}, 0.5f, false, {}, 0},                // the wall is thicker than that
      {{30, 0, 0}, 5, false, {}, 0},                  // off the level
      {{2, 1, 3}, -1, false, {}, 0},
  };
  for (const Case& c : cases) {
    std::optional<Vec3> nearest = mesh().SamplePosition(c.point, c.maxDistance);
    EXPECT_EQ(nearest.has_value(), c.found)
        << c.point.x << "," << c.point.y << "," << c.point.z << " within " << c.maxDistance;
    // A wrong hit or miss is already reported above; this guard keeps an empty optional from being
    // dereferenced.
    if (nearest && c.found) {
      EXPECT_LT(glm::distance(*nearest, c.expected), c.tolerance)
          << nearest->x << "," << nearest->y << "," << nearest->z;
      EXPECT_LE(glm::distance(*nearest, c.point), c.maxDistance);
    }
  }
}

TEST(NavMeshBuilderTest, BakeRefusesBadInputWithAClearMessage) {
  NavGeometry level = TestLevel();
  NavGeometry badIndex = level;
  badIndex.indices[4] = 9999;
  NavGeometry ragged = level;
  // Dropping one index leaves a count that is not a multiple of three.
  ragged.indices.pop_back();
  NavGeometry nan = level;
  nan.vertices[2].y = kNaN;
  NavGeometry steep;  // a 68 degree slope: nothing to walk on
  steep.AddQuad({0, 0, 0}, {0, 5, 2}, {5, 5, 2}, {5, 0, 0});
  NavMeshSettings coarse;
  coarse.cellSize = 0;
  NavMeshSettings upright;
  upright.maxSlope = 90;
  NavMeshSettings polys;
  // Detour polygons have room for six corners, so seven is the first value too many.
  polys.maxVertsPerPoly = 7;

  struct Case {
    const char* name;
    const NavGeometry* geometry;
    NavMeshSettings settings;
    const char* message;
  } cases[] = {
      {"empty", nullptr, {}, "no triangles"},
      {"index past the end", &badIndex, {}, "index 4 points at vertex 9999"},
      {"ragged indices", &ragged, {}, "do not make whole triangles"},
      {"not a number", &nan, {}, "vertex 2 is not a finite point"},
      {"nothing walkable", &steep, {}, "no walkable ground"},
      {"zero cell size", &level, coarse, "cellSize"},
      {"upright slope", &level, upright, "maxSlope"},
      {"polygon corners", &level, polys, "maxVertsPerPoly"},
  };
  // Stands in for the null geometry pointer of the first case.
  NavGeometry empty;
  for (const Case& c : cases) {
    NavBakeResult r = NavMeshBuilder::Bake(c.geometry ? *c.geometry : empty, c.settings);
    EXPECT_FALSE(r.mesh) << c.name;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << c.name << ": " << r.error;
  }
}

TEST(NavMeshBuilderTest, AgentSizeShapesTheMesh) {
  // A 1.2 m gap between two walls lets a 0.5 m radius agent through, not a 0.7 m one.
  NavGeometry g = Floor();
  g.AddBox({-10, 0, -0.25f}, {-0.6f, 3, 0.25f});
  g.AddBox({0.6f, 0, -0.25f}, {10, 3, 0.25f});
  NavMeshSettings thin, wide;
  // The gap runs from x = -0.6 to 0.6. A radius of 0.4 on both sides leaves 0.4 m to walk on,
  // while 0.7 would need 1.4 m. The walls reach both edges of the floor, so there is no way round.
  thin.agentRadius = 0.4f;
  wide.agentRadius = 0.7f;
  auto thinMesh = NavMeshBuilder::Bake(g, thin).mesh;
  auto wideMesh = NavMeshBuilder::Bake(g, wide).mesh;
  ASSERT_TRUE(thinMesh && wideMesh);
  EXPECT_EQ(thinMesh->CalculatePath({0, 0, -5}, {0, 0, 5}).status, NavPathStatus::Complete);
  EXPECT_EQ(wideMesh->CalculatePath({0, 0, -5}, {0, 0, 5}).status, NavPathStatus::Partial);
}

TEST(NavMeshBuilderTest, RampWithinTheSlopeLeadsUpAndATooSteepOneDoesNot) {
  auto level = [](float rampDegrees) {
    NavGeometry g = Floor();
    g.AddBox({2, 0, -3}, {8, 2, 3});  // a 2 m high block
    // A ramp from the floor up to the block's top, along -x.
    float run = 2 / std::tan(rampDegrees * math::kDeg2Rad);
    // The centre lies halfway along the run and halfway up. At 25 degrees the run is about 4.29 m,
    // so the centre is at x = -0.14 and the upper end meets the block at x = 2.
    glm::mat4 m = glm::translate(glm::mat4(1), Vec3(2 - run / 2, 1, 0));
    m = glm::rotate(m, rampDegrees * math::kDeg2Rad, Vec3(0, 0, 1));
    float length = std::sqrt(run * run + 4);
    // The matrix scales first, then rotates, then moves, so the length is measured along the
    // slope: about 4.73 m at 25 degrees.
    m = glm::scale(m, Vec3(length, 0.1f, 3));
    g.AddBox(m);
    return g;
  };
  for (float degrees : {25.0f, 60.0f}) {
    auto mesh = NavMeshBuilder::Bake(level(degrees)).mesh;
    ASSERT_TRUE(mesh);
    NavPath path = mesh->CalculatePath({-8, 0, 0}, {5, 2, 0});
    // The block has no other way up, so a ramp that is too steep leaves a partial path.
    EXPECT_EQ(path.status, degrees < 45 ? NavPathStatus::Complete : NavPathStatus::Partial)
        << degrees;
  }
}

}  // namespace
}  // namespace hollow::test

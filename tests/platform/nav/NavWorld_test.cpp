#include <gtest/gtest.h>

#include <fstream>

#include "NavTestMaps.h"
#include "platform/engine/SceneManager.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavWorld.h"

namespace hollow::test {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A content folder with two scenes: a level with a guard on an agent, and an empty one.
// The World reads its build list when made, so the files come first.
bool WriteContent(const fs::path& dir) {
  Write(dir / "scenes.json", R"({"scenes": [
    {"name": "Level", "file": "scenes/Level.json"},
    {"name": "Empty", "file": "scenes/Empty.json"}]})");
  Write(dir / "scenes/Level.json", R"({"objects": [
    {"name": "Guard", "position": [2, 0.8, -6], "components": [{"type": "NavMeshAgent",
      "fields": {"speed": 2, "angularSpeed": 90, "acceleration": 4,
                 "stoppingDistance": 0.5, "autoBraking": false}}]}]})");
  Write(dir / "scenes/Empty.json", R"({"objects": []})");
  return true;
}

class NavWorldSceneTest : public ::testing::Test {
 protected:
  TempDir content;
  bool written = WriteContent(content.path());
  World world{WorldOptions{"nav", content.path().string()}};
  NavWorld& nav = NavWorld::Of(world);
};

TEST_F(NavWorldSceneTest, SceneLoadBakesFromTheGeometrySourceAndPlacesItsAgents) {
  int asked = 0;
  nav.SetGeometrySource([&] {
    ++asked;
    return world.scenes().activeSceneName() == "Level" ? TestLevel() : NavGeometry();
  });
  EXPECT_EQ(&NavWorld::Of(world), &nav);
  ASSERT_TRUE(world.scenes().LoadScene("Level"));
  world.Step(0.02f);
  ASSERT_EQ(asked, 1);
  ASSERT_TRUE(nav.mesh());

  Object* guard = world.Find("Guard");
  ASSERT_TRUE(guard);
  auto* agent = guard->GetComponent<NavMeshAgent>();
  ASSERT_TRUE(agent);
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_NEAR(guard->transform()->position().y, 0, 0.2f);  // set down on the floor
  EXPECT_FLOAT_EQ(agent->speed, 2);
  EXPECT_FLOAT_EQ(agent->angularSpeed, 90);
  EXPECT_FLOAT_EQ(agent->acceleration, 4);
  EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.5f);
  EXPECT_FALSE(agent->autoBraking);
  EXPECT_TRUE(agent->SetDestination({2, 0, 6}));

  // The next scene has no walkable geometry: the old mesh does not linger.
  ASSERT_TRUE(world.scenes().LoadScene("Empty"));
  world.Step(0.02f);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(nav.mesh());
}

TEST_F(NavWorldSceneTest, BrokenSceneGeometryIsLoggedWithTheSceneAndLeavesAgentsOff) {
  nav.SetGeometrySource([] {
    NavGeometry g = TestLevel();
    g.indices[7] = 100000;
    return g;
  });
  ASSERT_TRUE(world.scenes().LoadScene("Level"));
  world.Step(0.02f);
  EXPECT_FALSE(nav.mesh());
  EXPECT_TRUE(world.log().Contains("scene Level: navigation bake: geometry: index 7"));
  auto* agent = world.Find("Guard")->GetComponent<NavMeshAgent>();
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->SetDestination({2, 0, 6}));
}

TEST(NavWorldTest, BakesThroughTheCacheFolder) {
  TempDir cache;
  World world;
  NavWorld& nav = NavWorld::Of(world);
  nav.SetCacheDir(cache.path());
  ASSERT_TRUE(nav.Bake(TestLevel()));
  EXPECT_FALSE(nav.meshFromCache());
  uint64_t generation = nav.generation();
  ASSERT_TRUE(nav.Bake(TestLevel()));
  EXPECT_TRUE(nav.meshFromCache());
  EXPECT_NE(nav.generation(), generation);

  // A broken cache file is reported as a warning naming it, and baked over.
  fs::path file = NavMeshBuilder::CacheFile(cache.path(), NavMeshBuilder::Key(TestLevel(), {}));
  fs::resize_file(file, 60);
  ASSERT_TRUE(nav.Bake(TestLevel()));
  EXPECT_FALSE(nav.meshFromCache());
  EXPECT_TRUE(world.log().Contains(file.string()));
  ASSERT_EQ(world.log().entries().size(), 1u);
  EXPECT_EQ(world.log().entries()[0].level, LogLevel::Warning);
}

TEST(NavWorldTest, FailedBakeIsLoggedAndKeepsTheCurrentMesh) {
  World world;
  NavWorld& nav = NavWorld::Of(world);
  ASSERT_TRUE(nav.Bake(TestLevel()));
  const NavMesh* mesh = nav.mesh();
  uint64_t generation = nav.generation();
  NavGeometry broken = TestLevel();
  broken.indices.push_back(1);
  EXPECT_FALSE(nav.Bake(broken));
  EXPECT_EQ(nav.mesh(), mesh);
  EXPECT_EQ(nav.generation(), generation);
  ASSERT_EQ(world.log().entries().size(), 1u);
  EXPECT_EQ(world.log().entries()[0].level, LogLevel::Error);
  EXPECT_TRUE(world.log().Contains("navigation bake: geometry:"));
}

}  // namespace
}  // namespace hollow::test

namespace hollow::test {
namespace {

// Without a geometry source a scene bakes from its static colliders: a floor and a
// wall between two points; a crate with a rigid body and a trigger stay out.
TEST(NavWorldCollidersTest, SceneBakesFromItsStaticColliders) {
  TempDir content;
  Write(content.path() / "scenes.json",
        R"({"scenes": [{"name": "Yard", "file": "scenes/Yard.json"}]})");
  Write(content.path() / "scenes/Yard.json", R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "scale": [20, 1, 20], "components": [{"type": "BoxCollider"}]},
    {"name": "Wall", "position": [0, 1, 0], "scale": [12, 2, 0.4], "components": [{"type": "BoxCollider"}]},
    {"name": "Crate", "position": [5, 0.5, 5], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]},
    {"name": "Zone", "position": [-5, 1, 5], "scale": [2, 2, 2], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]}]})");
  World world{WorldOptions{"nav", content.path().string()}};
  NavWorld& nav = NavWorld::Of(world);
  ASSERT_TRUE(world.scenes().LoadScene("Yard"));
  world.Step(0.02f);
  ASSERT_TRUE(nav.mesh());
  NavPath path = nav.mesh()->CalculatePath({0, 0, -5}, {0, 0, 5});
  EXPECT_EQ(path.status, NavPathStatus::Complete);
  EXPECT_GT(path.corners.size(), 2u);  // around the wall, not through it
  // Where the crate stands is still walkable: it moves, so it does not block.
  EXPECT_TRUE(nav.mesh()->SamplePosition({5, 0, 5}, 0.3f));
  EXPECT_TRUE(nav.mesh()->SamplePosition({-5, 0, 5}, 0.3f));
  EXPECT_FALSE(nav.mesh()->SamplePosition({0, 0, 0}, 0.3f));  // the wall does block
}

}  // namespace
}  // namespace hollow::test

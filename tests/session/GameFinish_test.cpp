// A level exit: a player character entering it takes this client to the loading
// scene with the exit's level to load next; anything else entering changes nothing.

#include <gtest/gtest.h>

#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"
#include "session/GameFinish.h"
#include "sim/SimNetwork.h"

namespace hollow::test {
namespace {

// Writes a two-scene project to temporary content. The exit's trigger is 2 m deep around z = 6, so
// it spans z 5 to 7, and the walker starts at the origin facing it.
class GameFinishTest : public ::testing::Test {
 protected:
  GameFinishTest() {
    content.Write("scenes.json", R"({"scenes": [{"name": "Loading", "file": "scenes/Loading.json"},
      {"name": "Yard", "file": "scenes/Yard.json"}]})");
    content.Write("scenes/Loading.json", R"({"objects": [{"name": "LoadingScreen"}]})");
    content.Write("scenes/Yard.json", R"({"objects": [
      {"name": "Exit", "position": [0, 0, 6], "components": [
        {"type": "BoxCollider", "fields": {"size": [4, 4, 2], "isTrigger": true}},
        {"type": "GameFinish", "fields": {"level": "Cellar"}}]},
      {"name": "Walker", "components": [{"type": "CharacterController"}]}]})");
    world = std::make_unique<World>(WorldOptions{"exit", content.path(), ""});
    scope = std::make_unique<World::Scope>(world.get());
    EXPECT_TRUE(world->scenes().LoadScene("Yard"));
    world->Step(0.02f);
    world->Step(0.02f);
  }

  // Walks at most 40 steps of 0.2 m, 8 m in all, so a walker that triggers nothing ends beyond the
  // far face at z = 7. The loop stops once Yard is no longer active, and the walker is looked up
  // anew each step because a scene change can take it away.
  void WalkIn(const std::string& tag) {
    Object* walker = world->Find("Walker");
    walker->setTag(tag);
    for (int i = 0; i < 40 && world->scenes().activeSceneName() == "Yard"; ++i) {
      if (Object* w = world->Find("Walker"))
        w->GetComponent<CharacterController>()->Move({0, 0, 0.2f});
      world->Step(0.02f);
    }
    world->Step(0.02f);
  }

  // Members are destroyed in reverse order: the scope goes before the world it points at, and the
  // content goes last.
  sim::TempContent content;
  std::unique_ptr<World> world;
  std::unique_ptr<World::Scope> scope;
};

TEST_F(GameFinishTest, APlayerCharacterTakesTheClientThroughTheLoadingSceneToTheLevel) {
  WalkIn("Player");
  EXPECT_EQ(world->scenes().activeSceneName(), "Loading");
  EXPECT_EQ(world->state<LevelToLoad>().levelName, "Cellar");
}

TEST_F(GameFinishTest, AMonsterOrAnItemChangesNothing) {
  for (const char* tag : {"Enemy", "Interact"}) {
    SCOPED_TRACE(tag);
    WalkIn(tag);
    EXPECT_EQ(world->scenes().activeSceneName(), "Yard");
    EXPECT_EQ(world->state<LevelToLoad>().levelName, "");
    // Back to the origin, so that the next tag walks through the trigger too; from z = 8 it would
    // only walk away from it.
    world->Find("Walker")->transform()->setPosition({0, 0, 0});
    world->Step(0.02f);
  }
}

}  // namespace
}  // namespace hollow::test

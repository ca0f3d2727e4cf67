#include <gtest/gtest.h>

#include "platform/engine/World.h"
#include "ui/GamePauseMenu.h"

namespace hollow {
namespace {

TEST(GamePauseMenuTest, EscapePausesAndOnlyTheButtonResumes) {
  World world;
  Object* panel = world.CreateObject("PausePanel");
  panel->SetActive(false);
  auto* menu = world.CreateObject("Pause")->AddComponent<GamePauseMenu>();
  menu->pauseMenuUi = ObjectRef(panel);
  world.input().cursor = {false, true};
  world.Step(0.02f);

  world.input().PushKey(KeyCode::Escape, true);
  world.Step(0.02f);
  EXPECT_EQ(world.time().timeScale, 0);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(world.input().cursor.visible);
  EXPECT_FALSE(world.input().cursor.locked);

  // Escape again leaves the game paused.
  world.input().PushKey(KeyCode::Escape, false);
  world.Step(0.02f);
  world.input().PushKey(KeyCode::Escape, true);
  world.Step(0.02f);
  EXPECT_EQ(world.time().timeScale, 0);
  EXPECT_TRUE(panel->activeSelf());

  World::Scope scope(&world);
  menu->ResumeGame();
  EXPECT_EQ(world.time().timeScale, 1);
  EXPECT_FALSE(panel->activeSelf());
  // The pointer stays free: a player's look takes it again, a spectator needs it.
  EXPECT_TRUE(world.input().cursor.visible);
}

}  // namespace
}  // namespace hollow

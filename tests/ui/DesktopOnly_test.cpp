/*
 * Checks on a desktop build that the menu scene shows its quit button and that clicking it raises
 * the quit request for that World.
 */
#include "ui/DesktopOnly.h"

#include <gtest/gtest.h>

#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "ui/LoadLevel.h"

namespace hollow {
namespace {

TEST(DesktopOnlyTest, TheMenusQuitButtonShowsOnADesktopBuildAndEndsTheGame) {
  ASSERT_FALSE(DesktopOnly::PhoneBuild());
  World world;
  World::Scope scope(&world);
  ASSERT_TRUE(world.scenes().LoadScene("Menu"));
  world.Step(1.0f / 60);
  Object* quit = world.Find("Canvas/MainMenu/QuitButton");
  ASSERT_TRUE(quit);
  EXPECT_TRUE(quit->activeInHierarchy());
  auto* button = quit->GetComponent<Button>();
  ASSERT_TRUE(button);
  // Read before the click as well, so the later true can only come from the button.
  EXPECT_FALSE(LoadLevel::quitRequested(world));
  button->Click();
  EXPECT_TRUE(LoadLevel::quitRequested(world));
}

}  // namespace
}  // namespace hollow

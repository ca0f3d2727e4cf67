#include <gtest/gtest.h>

#include "lobby/NetworkOfflineRoom.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace hollow {
namespace {

bool Press(World& world, const std::string& path) {
  Object* o = world.Find(path);
  auto* b = o ? o->GetComponent<Button>() : nullptr;
  return b && b->Click();
}

// The game's own menu: Offline Practice, pick House, Start; the day begins there.
TEST(MenuOfflineTest, OfflinePracticeFromTheMenuPlaysADayInHouse) {
  World world;
  ASSERT_TRUE(world.scenes().LoadScene("Menu"));
  for (int i = 0; i < 3; ++i) world.Step(1.0f / 60);
  ASSERT_TRUE(Press(world, "OfflinePracticeButton"));
  ASSERT_TRUE(world.Find("OfflinePanel"));
  EXPECT_EQ(world.Find("MainMenu"), nullptr);
  world.Step(1.0f / 60);

  // Start without a map starts nothing, and the form says what it needs.
  auto* form = world.Find("OfflinePanel")->GetComponent<NetworkOfflineRoom>();
  auto& client = net::NetClient::Of(world);
  ASSERT_TRUE(Press(world, "Canvas/OfflinePanel/StartButton"));
  EXPECT_FALSE(client.inRoom());
  EXPECT_EQ(form->mapName->text, kPickAMapFirst);

  Object* maps = world.Find("Canvas/OfflinePanel/MapPicker/Scroll/Maps");
  ASSERT_TRUE(maps);
  ASSERT_GE(maps->transform()->childCount(), 1);
  ASSERT_TRUE(maps->transform()->GetChild(0)->object()->GetComponent<Button>()->Click());
  ASSERT_TRUE(form->Map);
  EXPECT_EQ(form->Map->m_MapName, "House");
  EXPECT_EQ(form->mapName->text, "House");

  ASSERT_TRUE(Press(world, "Canvas/OfflinePanel/StartButton"));
  EXPECT_TRUE(client.inRoom());
  // What the player sees of the local room: a title and a name, not the internals.
  EXPECT_EQ(world.Find("Canvas/RoomView/RoomName")->GetComponent<Text>()->text, "Practice");
  EXPECT_EQ(client.nickname(), "Player");
  for (int i = 0; i < 60 * 12; ++i) world.Step(1.0f / 60);
  EXPECT_EQ(world.scenes().activeSceneName(), "House");
  EXPECT_TRUE(world.log().Contains("Crateplayer Corontina"));
  EXPECT_TRUE(world.FindWithTag("Player"));

  // Escape pauses the match; the pause panel's button resumes it.
  world.input().PushKey(KeyCode::Escape, true);
  world.Step(1.0f / 60);
  EXPECT_EQ(world.time().timeScale, 0);
  ASSERT_TRUE(Press(world, "Canvas/PauseMenu/ResumeButton"));
  EXPECT_EQ(world.time().timeScale, 1);
  EXPECT_EQ(world.Find("Canvas/PauseMenu"), nullptr);
}

// Paused, the match's game time stands still; LEAVE MATCH must still reach the menu,
// and the menu must not stay paused.
TEST(MenuOfflineTest, LeaveMatchFromThePauseMenuReturnsToTheMenu) {
  World world;
  world.prefs().SetString("PlayerName", "Ayla");
  ASSERT_TRUE(world.scenes().LoadScene("Menu"));
  for (int i = 0; i < 3; ++i) world.Step(1.0f / 60);
  // A name typed but never saved is still the one the practice character carries.
  world.Find("Canvas/MainMenu/NameField")->GetComponent<InputField>()->SetText("Bora");
  ASSERT_TRUE(Press(world, "OfflinePracticeButton"));
  world.Step(1.0f / 60);
  Object* maps = world.Find("Canvas/OfflinePanel/MapPicker/Scroll/Maps");
  ASSERT_TRUE(maps && maps->transform()->childCount() >= 1);
  ASSERT_TRUE(maps->transform()->GetChild(0)->object()->GetComponent<Button>()->Click());
  ASSERT_TRUE(Press(world, "Canvas/OfflinePanel/StartButton"));
  EXPECT_EQ(net::NetClient::Of(world).nickname(), "Bora");
  for (int i = 0; i < 60 && world.scenes().activeSceneName() != "House"; ++i) world.Step(1.0f / 60);
  ASSERT_EQ(world.scenes().activeSceneName(), "House");

  world.input().PushKey(KeyCode::Escape, true);
  world.Step(1.0f / 60);
  ASSERT_EQ(world.time().timeScale, 0);
  ASSERT_TRUE(Press(world, "Canvas/PauseMenu/LeaveButton"));
  for (int i = 0; i < 60 * 3; ++i) world.Step(1.0f / 60);
  EXPECT_EQ(world.scenes().activeSceneName(), "Menu");
  EXPECT_EQ(world.time().timeScale, 1);
  EXPECT_FALSE(net::NetClient::Of(world).inRoom());
  Object* mainMenu = world.Find("Canvas/MainMenu");
  EXPECT_TRUE(mainMenu && mainMenu->activeInHierarchy());
}

}  // namespace
}  // namespace hollow

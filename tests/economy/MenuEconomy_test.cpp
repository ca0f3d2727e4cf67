// The economy pieces as the menu scene wires them: the start-up check unlocks the
// social links and asks the advert counter, which shows an interstitial and resets.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "economy/EconomyFixture.h"
#include "economy/remoteConfigScript.h"
#include "platform/engine/SceneManager.h"

namespace hollow {
namespace {

using test::Frames;

// Frames until `done` holds (the fetch runs on a thread of its own) or 3 s have passed.
template <class Pred>
void Until(World& world, Pred done) {
  auto start = std::chrono::steady_clock::now();
  while (!done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
    world.Step(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Frames(world, 0.1f);
}

// Loads the menu and runs it until its start-up check has passed.
void OpenMenu(World& world) {
  ASSERT_TRUE(world.scenes().LoadScene("Menu"));
  world.Step(1.0f / 60);
  auto* check = world.FindObjectOfType<remoteConfigScript>(true);
  ASSERT_TRUE(check);
  Until(world, [&] { return check->Success; });
  EXPECT_TRUE(check->Success);
  EXPECT_TRUE(world.Find("Canvas/MainMenu/Community")) << "the links show once the check passed";
}

TEST(MenuEconomyTest, TheAdvertCounterAtItsThresholdShowsAnInterstitialOnceAndResets) {
  struct Case {
    std::optional<int> adTime;
    bool advert;
    int after;
  };
  for (const Case& c : {Case{std::nullopt, false, 0}, Case{2, false, 2}, Case{3, true, 0}}) {
    World world;
    World::Scope scope(&world);
    if (c.adTime) world.prefs().SetInt("AdTime", *c.adTime);
    // The game's launch shows the menu with no advert over it, whatever the counter says.
    OpenMenu(world);
    EXPECT_FALSE(world.Find("AdCard")) << (c.adTime ? *c.adTime : -1);
    EXPECT_EQ(world.prefs().GetInt("AdTime", -1), c.adTime.value_or(0));
    // Back from a match, the counter decides.
    OpenMenu(world);
    EXPECT_EQ(world.Find("AdCard") != nullptr, c.advert) << (c.adTime ? *c.adTime : -1);
    EXPECT_EQ(world.prefs().GetInt("AdTime", -1), c.after);
  }
}

TEST(MenuEconomyTest, AnOutdatedBuildShowsTheUpdatePopupInTheMenu) {
  World world;
  World::Scope scope(&world);
  const std::string file = ::testing::TempDir() + "outdated-config.json";
  test::WriteFile(file, R"({"Game_Start_Data": {"gameVersion": "99.0", "Popup": true}})");
  remoteconfig::RemoteConfigOptions o;
  o.embeddedFile = file;
  remoteconfig::RemoteConfig::Of(world).SetOptions(o);
  ASSERT_TRUE(world.scenes().LoadScene("Menu"));
  Until(world, [&] { return world.Find("Canvas/UpdatePopup") != nullptr; });
  EXPECT_TRUE(world.Find("Canvas/UpdatePopup"));
  EXPECT_FALSE(world.Find("Canvas/MainMenu/Community"));
}

}  // namespace
}  // namespace hollow

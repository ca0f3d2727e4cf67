/*
 * Runs a menu visit against a fresh World and reads back the stored "Money" and "Coin" values and
 * the text of the coin label. OpenMenu builds the wallet inactive, sets the defaults, links the
 * label and then wakes everything for one frame. MoneyManager writes the defaults where nothing is
 * stored, and MoneyDisplay puts the money on the label. The World's prefs are what carries a
 * balance from one visit to the next.
 */
#include "economy/MoneyManager.h"

#include <gtest/gtest.h>

#include "economy/EconomyFixture.h"
#include "economy/MoneyDisplay.h"
#include "session/Actions.h"

namespace hollow {
namespace {

using test::Inactive;

// One visit of the menu: the wallet and a coin label.
struct Visit {
  Object* root = nullptr;
  Text* label = nullptr;
};

// Activation comes last, so the defaults and the label are in place when the components wake; the
// frame after it gives them time to store and show the balance.
Visit OpenMenu(World& world, int defaultMoney = 250, int defaultCoin = 7) {
  Visit v;
  v.root = Inactive(world, "Wallet");
  auto* manager = v.root->AddComponent<MoneyManager>();
  manager->defaultMoney = defaultMoney;
  manager->defaultCoin = defaultCoin;
  v.label = world.CreateObject("Coins", v.root->transform())->AddComponent<Text>();
  v.root->AddComponent<MoneyDisplay>()->displayText = Ref<Text>(v.label);
  v.root->SetActive(true);
  world.Step(1.0f / 60);
  return v;
}

TEST(MoneyManagerTest, AFreshInstallationIsSeededAndShown) {
  World world;
  World::Scope scope(&world);
  Visit v = OpenMenu(world);
  EXPECT_EQ(world.prefs().GetInt("Money", -1), 250);
  EXPECT_EQ(world.prefs().GetInt("Coin", -1), 7);
  EXPECT_EQ(v.label->text, "250");
}

TEST(MoneyManagerTest, StoredCoinsAreNeverSeededOverEvenWhenZero) {
  World world;
  World::Scope scope(&world);
  world.prefs().SetInt("Money", 0);
  world.prefs().SetInt("Coin", 3);
  Visit v = OpenMenu(world);
  EXPECT_EQ(world.prefs().GetInt("Money", -1), 0);
  EXPECT_EQ(world.prefs().GetInt("Coin", -1), 3);
  EXPECT_EQ(v.label->text, "0");
}

TEST(MoneyManagerTest, CoinsWonInAMatchShowOnTheNextVisitAndTheOldLabelIsLeftAlone) {
  World world;
  World::Scope scope(&world);
  Visit first = OpenMenu(world);
  EXPECT_EQ(first.label->text, "250");
  // The menu goes, the match pays an expert win the way the match end does.
  world.Destroy(first.root);
  world.Step(1.0f / 60);
  // The match writes straight to the prefs and raises no event, so 250 + 200 = 450 has to be read
  // by the next visit itself.
  world.prefs().SetInt("Money", world.prefs().GetInt("Money", 0) + 200);

  Visit second = OpenMenu(world);
  EXPECT_EQ(second.label->text, "450");
  Actions::onMoneyChange.Invoke();
  EXPECT_EQ(second.label->text, "450");
  // Two displays have lived by now, so a count of 1 shows that the destroyed one gave up its
  // subscription and the event cannot reach its old label.
  EXPECT_EQ(Actions::onMoneyChange.subscriberCount(), 1u);
}

TEST(MoneyManagerTest, ADisplayWithoutALabelLogsAndSkips) {
  World world;
  World::Scope scope(&world);
  Object* o = Inactive(world, "Broken");
  o->AddComponent<MoneyDisplay>();
  o->AddComponent<MoneyManager>();
  o->SetActive(true);
  world.Step(1.0f / 60);
  EXPECT_TRUE(world.log().Contains("no displayText to show the coins"));
}

}  // namespace
}  // namespace hollow

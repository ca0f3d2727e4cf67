/*
 * Opens the game's own Menu scene, works its store panel through the buttons a player would press,
 * and checks the result in the panel's objects and texts, the stored preferences and the log. The
 * fixture keeps one World per test; OpenMenu loads the scene, opens the panel and leaves the store
 * it found in `store`, which Card, Show and WatchAdvert go through. Show puts a skin on display,
 * and buying, watching adverts and selecting then act on that skin. The last test does without the
 * scene and builds a store by hand over a catalogue of two skins.
 */
#include "economy/CharacterStore.h"

#include <gtest/gtest.h>

#include <string>

#include "economy/AdsManager.h"
#include "economy/CardUI.h"
#include "economy/EconomyFixture.h"
#include "platform/ads/LocalAdService.h"
#include "platform/engine/SceneManager.h"
#include "platform/net/NetClient.h"
#include "session/vocabulary.h"
#include "sim/SimNetwork.h"

namespace hollow {
namespace {

using test::Frames;

// The game's menu with the game's catalogue: Drifter (0, owned at first), Nurse (1,
// 150 coins or 3 adverts), Miner, Butcher (3, 500 coins), Scout, Priest (5, real money).
class CharacterStoreTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs with a null store.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenMenu()); }
  // May be called again within a test: it loads the scene anew and looks the store up again, as
  // the earlier pointer belongs to the scene that was replaced. Preferences written before the
  // call are what the new store starts from.
  void OpenMenu() {
    ASSERT_TRUE(world.scenes().LoadScene("Menu"));
    Frames(world, 0.1f);
    for (const auto& e : world.log().entries())
      if (e.level != LogLevel::Info) ADD_FAILURE() << e.text;
    // The panel starts hidden; the main menu's store button opens it.
    store = world.FindObjectOfType<CharacterStore>(true);
    ASSERT_TRUE(store);
    ASSERT_TRUE(Press("Canvas/MainMenu/StoreButton"));
    Frames(world, 0.1f);
    ASSERT_TRUE(store->isActiveAndEnabled());
  }
  bool Press(const std::string& path) {
    Object* o = world.Find(path);
    auto* b = o ? o->GetComponent<Button>() : nullptr;
    return b && b->Click();
  }
  // Finds a card by its skin's ID, not by its place in the list, and passes over empty refs. Null
  // when no card carries the ID.
  CardUI* Card(int id) {
    for (const Ref<CardUI>& c : store->cards)
      if (c.get() && c->skin.ID == id) return c.get();
    return nullptr;
  }
  void Show(int id) {
    ASSERT_TRUE(Card(id));
    Card(id)->click();
  }
  // An object that is active itself but sits under a hidden parent counts as not shown, and so
  // does a path that finds nothing.
  bool Shown(const char* name) {
    Object* o = world.Find(std::string("Canvas/StorePanel/") + name);
    return o && o->activeInHierarchy();
  }
  std::string TextOf(const Ref<Text>& t) { return t.get() ? t->text : "(none)"; }
  // The default of -1 tells a balance that was not written from a real balance of 0.
  int Coins() { return world.prefs().GetInt("Money", -1); }
  // Watches the rewarded card to its end.
  void WatchAdvert() {
    ASSERT_TRUE(store->AdButton->Click());
    ASSERT_TRUE(world.Find("AdCard")) << "no advert on screen";
    // The extra 0.1 s (six frames) carries the advert past its full length before it is closed;
    // the frames after the click let the reward arrive before the caller reads the preferences.
    Frames(world, ads::LocalAdService::Of(world).rewardedSeconds + 0.1f);
    ASSERT_TRUE(world.Find("AdCard/CloseButton")->GetComponent<Button>()->Click());
    Frames(world, 0.05f);
  }

  // Must stay above the scope, which takes its address: members are destroyed in reverse order, so
  // the scope ends while the world still exists.
  World world;
  World::Scope scope{&world};
  CharacterStore* store = nullptr;
};

TEST_F(CharacterStoreTest, AFreshInstallationOwnsAndSelectsTheDefaultSkin) {
  EXPECT_EQ(store->cards.size(), PlayerSkinData::Of(world).allSkins.size());
  EXPECT_EQ(world.prefs().GetInt("PlayerSkinID", -1), 0);
  EXPECT_EQ(world.prefs().GetInt("SKİNDrifter", -1), 1);
  EXPECT_EQ(store->cardSelected.get(), Card(0));
  EXPECT_TRUE(Card(0)->highlight->activeSelf());
  EXPECT_FALSE(Card(1)->highlight->activeSelf());
  EXPECT_TRUE(Card(0)->soldButton->activeSelf());
  EXPECT_FALSE(Card(1)->soldButton->activeSelf());
  EXPECT_EQ(Card(1)->nameLabel->text, "Nurse");
  EXPECT_EQ(TextOf(store->nameDisplay), "Drifter");
  // A skin on display reads SELECT even when it is the stored one, as skin 0 is here; the label
  // turns to SELECTED after a selection.
  EXPECT_EQ(TextOf(store->selectText), "SELECT");
  EXPECT_TRUE(Shown("SelectButton"));
  EXPECT_FALSE(Shown("PurchasePanel"));
  EXPECT_TRUE(Shown("Previews/Preview0"));
  // The wallet of the same menu shows the seeded coins.
  EXPECT_EQ(world.Find("Canvas/Wallet/Coins")->GetComponent<Text>()->text, std::to_string(Coins()));
}

TEST_F(CharacterStoreTest, ABuyWithTooFewCoinsIsRefusedWithNothingSpentAndEnoughBuysIt) {
  // One coin below the price of 500: the message's number is 500 - 499 = 1, and balance, ownership
  // and panel stay as they were.
  world.prefs().SetInt("Money", 499);
  Show(3);
  EXPECT_EQ(TextOf(store->nameDisplay), "Butcher");
  EXPECT_EQ(TextOf(store->buyText), "500");
  EXPECT_TRUE(Shown("PurchasePanel"));
  EXPECT_FALSE(Shown("Previews/Preview0"));
  EXPECT_TRUE(Shown("Previews/Preview3"));
  EXPECT_EQ(TextOf(store->messageText), "");
  ASSERT_TRUE(Press("Canvas/StorePanel/PurchasePanel/BuyButton"));
  EXPECT_EQ(Coins(), 499);
  EXPECT_EQ(world.prefs().GetInt("SKİNButcher", -1), 0);
  EXPECT_TRUE(Shown("PurchasePanel"));
  // The refusal is said on the panel, and goes with the next skin displayed.
  EXPECT_TRUE(Shown("Message"));
  EXPECT_EQ(TextOf(store->messageText), "<color=red>Not enough coins: 1 more needed</color>");
  Show(1);
  EXPECT_EQ(TextOf(store->messageText), "");
  // Card 3 is clicked again after a detour over card 1, because a click on the card already on
  // display does nothing.
  Show(3);

  world.prefs().SetInt("Money", 500);
  ASSERT_TRUE(Press("Canvas/StorePanel/PurchasePanel/BuyButton"));
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(world.prefs().GetInt("SKİNButcher", -1), 1);
  EXPECT_TRUE(Card(3)->soldButton->activeSelf());
  EXPECT_TRUE(Shown("SelectButton"));
  EXPECT_FALSE(Shown("PurchasePanel"));
  EXPECT_EQ(world.Find("Canvas/Wallet/Coins")->GetComponent<Text>()->text, "0");
  // Owned stays owned.
  world.prefs().SetInt("Money", 10000);
  // The buy button is hidden for an owned skin, so the method is called directly: it has to check
  // ownership itself.
  store->BuySkin();
  EXPECT_EQ(Coins(), 10000);
}

TEST_F(CharacterStoreTest, RewardsForNurseCountUpToItsAdvertsAndThenUnlockIt) {
  Show(1);
  EXPECT_EQ(world.prefs().GetInt("ADNurse", -1), 0) << "written 0 when first displayed";
  EXPECT_EQ(TextOf(store->adText), "Watch Ad 0/3");
  ASSERT_NO_FATAL_FAILURE(WatchAdvert());
  ASSERT_NO_FATAL_FAILURE(WatchAdvert());
  EXPECT_EQ(world.prefs().GetInt("ADNurse", -1), 2);
  EXPECT_EQ(TextOf(store->adText), "Watch Ad 2/3");
  EXPECT_EQ(world.prefs().GetInt("SKİNNurse", -1), 0);
  ASSERT_NO_FATAL_FAILURE(WatchAdvert());
  EXPECT_EQ(world.prefs().GetInt("SKİNNurse", -1), 1);
  EXPECT_TRUE(Shown("SelectButton"));
  EXPECT_FALSE(Shown("PurchasePanel"));
}

TEST_F(CharacterStoreTest, TheAdvertButtonCreditsOnlyTheSkinOnDisplay) {
  Show(1);
  // Both skins are displayed before the advert, so a button still tied to the earlier display
  // would credit Nurse. Nurse's count is 0 rather than -1 because displaying it wrote the key.
  Show(2);
  ASSERT_NO_FATAL_FAILURE(WatchAdvert());
  EXPECT_EQ(world.prefs().GetInt("ADMiner", -1), 1);
  EXPECT_EQ(world.prefs().GetInt("ADNurse", -1), 0);
}

TEST_F(CharacterStoreTest, ARealMoneySkinShowsOnlyItsOwnButtonAndCannotBeBought) {
  world.prefs().SetInt("Money", 100000);
  Show(5);
  EXPECT_TRUE(Shown("RealMoneyButton"));
  EXPECT_FALSE(Shown("PurchasePanel"));
  EXPECT_FALSE(Shown("SelectButton"));
  store->BuySkin();
  EXPECT_EQ(Coins(), 100000);
  EXPECT_EQ(world.prefs().GetInt("SKİNPriest", -1), 0);
}

TEST_F(CharacterStoreTest, SelectingWritesTheSkinForTheNextRoomAndTheSameSkinChangesNothing) {
  world.prefs().SetInt("SKİNMiner", 1);
  Show(2);
  EXPECT_EQ(TextOf(store->selectText), "SELECT");
  ASSERT_TRUE(Press("Canvas/StorePanel/SelectButton"));
  EXPECT_EQ(world.prefs().GetInt("PlayerSkinID", -1), 2);
  EXPECT_EQ(TextOf(store->selectText), "SELECTED");
  // The next visit of the menu displays the selected skin.
  Frames(world, 0.1f);
  ASSERT_NO_FATAL_FAILURE(OpenMenu());
  EXPECT_EQ(store->cardSelected.get(), Card(2));
  EXPECT_EQ(store->ID, 2);
}

TEST_F(CharacterStoreTest, SelectingInARoomTellsTheRoomAndReselectingSendsNothing) {
  auto& client = net::NetClient::Of(world);
  client.SetOfflineMode(true);
  client.CreateRoom("store-test", {});
  Frames(world, 0.05f);
  ASSERT_TRUE(client.inRoom());
  world.prefs().SetInt("SKİNNurse", 1);
  Show(1);
  store->SelectSkin();
  Frames(world, 0.05f);
  EXPECT_EQ(
      session::ReadProperty<int32_t>(client.localPlayerProperties(), session::keys::PlayerSkin), 1);
  // The skin selected already: no property is written.
  client.ClearLocalPlayerProperties();
  // With the property cleared first, finding it absent afterwards shows that nothing was written;
  // comparing it with the old value 1 could not tell a second write from none.
  store->SelectSkin();
  Frames(world, 0.05f);
  EXPECT_FALSE(
      session::ReadProperty<int32_t>(client.localPlayerProperties(), session::keys::PlayerSkin));
  EXPECT_EQ(TextOf(store->selectText), "SELECTED");
}

TEST_F(CharacterStoreTest, PressingTheCardOnDisplayDoesNothing) {
  CardUI* drifter = Card(0);
  // The log's length catches a click that does work and logs it while leaving the same card
  // selected.
  int before = static_cast<int>(world.log().entries().size());
  drifter->click();
  EXPECT_EQ(store->cardSelected.get(), drifter);
  EXPECT_EQ(static_cast<int>(world.log().entries().size()), before);
}

TEST_F(CharacterStoreTest, AStoredSkinThatNoCardCarriesShowsTheFirstCard) {
  world.prefs().SetInt("PlayerSkinID", 42);
  ASSERT_NO_FATAL_FAILURE(OpenMenu());
  EXPECT_EQ(store->cardSelected.get(), Card(0));
  EXPECT_TRUE(world.log().Contains("CharacterStore: no card for skin 42; showing Drifter"));
}

// A catalogue of the test's own: a skin with no advert count and no real price is
// earned the first time it is displayed.
TEST(CharacterStoreCatalogueTest, ASkinNeedingNoAdvertsIsOwnedWhenFirstDisplayed) {
  // Gift needs 0 adverts, so the 0 watched at its first display already meet the count, and its
  // price of 100 coins plays no part.
  sim::TempContent content;
  content.Write("skins.json", R"({"allSkins": [
      {"ID": 0, "characterName": "Free", "characterTag": "", "portrait": "", "realMoney": false,
       "realMoneyCount": 0, "coinPrice": 0, "watchAdsCount": 0, "pelvisOffset": [0, 0, 0],
       "pelvisRotation": [0, 0, 0], "avatar": "Humanoid", "skinPlayer": ""},
      {"ID": 1, "characterName": "Gift", "characterTag": "", "portrait": "", "realMoney": false,
       "realMoneyCount": 0, "coinPrice": 100, "watchAdsCount": 0, "pelvisOffset": [0, 0, 0],
       "pelvisRotation": [0, 0, 0], "avatar": "Humanoid", "skinPlayer": ""}]})");
  content.Write("templates/UI/SkinCard.json",
                test::ReadFile(std::string(HOLLOW_CONTENT_DIR) + "/templates/UI/SkinCard.json"));
  World world(WorldOptions{"store", content.path(), ""});
  World::Scope scope(&world);
  // All fields are set before SetActive(true) because the store makes its cards from cardPrefab
  // and cardParent once it is active. Refs not set here, such as nameDisplay, stay empty.
  Object* o = test::Inactive(world, "Store");
  auto* store = o->AddComponent<CharacterStore>();
  store->cardPrefab = "UI/SkinCard";
  store->cardParent = ObjectRef(world.CreateObject("Cards"));
  for (int i = 0; i < 2; ++i)
    store->playerVisual.push_back(ObjectRef(test::Inactive(world, "Preview")));
  store->SelectButton = ObjectRef(test::Inactive(world, "Select"));
  store->PurchaseButton = ObjectRef(test::Inactive(world, "Purchase"));
  store->RealMoneyButton = ObjectRef(test::Inactive(world, "RealMoney"));
  store->selectText = Ref<Text>(test::Label(world, "SelectText"));
  o->SetActive(true);
  world.Step(1.0f / 60);
  ASSERT_EQ(store->cards.size(), 2u);
  // Starting the store displays skin 0, so Gift has no key until SetCharacter(1) displays it.
  EXPECT_FALSE(world.prefs().HasKey("SKİNGift"));
  store->SetCharacter(1);
  EXPECT_EQ(world.prefs().GetInt("SKİNGift", -1), 1);
  EXPECT_EQ(world.prefs().GetInt("ADGift", -1), 0);
  EXPECT_TRUE(store->SelectButton->activeSelf());
  EXPECT_FALSE(store->PurchaseButton->activeSelf());
  EXPECT_TRUE(store->playerVisual[1]->activeSelf());
  EXPECT_FALSE(store->playerVisual[0]->activeSelf());
}

}  // namespace
}  // namespace hollow

/*
 * Drives the store screen from the stored settings. Start makes the cards, finds the selected
 * skin's ID and hands it to SetCharacter, which highlights a card and passes its skin to
 * UpdateDisplay. That method reads the ownership and advert counters afresh on each call, so the
 * view follows whatever was stored last. SetCharacter also leaves the displayed skin in
 * skinSelected, and BuySkin and SelectSkin do nothing until it is set. The cards must exist before
 * SetCharacter runs, because it looks skins up through them and not through the catalogue.
 */
#include "economy/CharacterStore.h"

#include "economy/CardUI.h"
#include "economy/MoneyManager.h"
#include "platform/net/NetClient.h"
#include "session/Actions.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(CharacterStore) {
  t.Field("ID", &CharacterStore::ID)
      .Field("DATA", &CharacterStore::DATA)
      .Field("IDkey", &CharacterStore::IDkey)
      .Field("defaultID", &CharacterStore::defaultID)
      .Field("audioSource", &CharacterStore::audioSource)
      .Field("hover", &CharacterStore::hover)
      .Field("click", &CharacterStore::click)
      .Field("buy", &CharacterStore::buy)
      .Field("nameDisplay", &CharacterStore::nameDisplay)
      .Field("nameTag", &CharacterStore::nameTag)
      .Field("buyText", &CharacterStore::buyText)
      .Field("adText", &CharacterStore::adText)
      .Field("selectText", &CharacterStore::selectText)
      .Field("messageText", &CharacterStore::messageText)
      .Field("playerVisual", &CharacterStore::playerVisual)
      .Field("cardParent", &CharacterStore::cardParent)
      .Field("cardPrefab", &CharacterStore::cardPrefab)
      .Field("cardSelected", &CharacterStore::cardSelected)
      .Field("cards", &CharacterStore::cards)
      .Field("SelectButton", &CharacterStore::SelectButton)
      .Field("RealMoneyButton", &CharacterStore::RealMoneyButton)
      .Field("PurchaseButton", &CharacterStore::PurchaseButton)
      .Field("AdButton", &CharacterStore::AdButton)
      .Field("adsManager", &CharacterStore::adsManager);
  t.Operation("LoadAllCharacters", &CharacterStore::LoadAllCharacters)
      .Operation("SetCharacter", &CharacterStore::SetCharacter)
      .Operation("BuySkin", &CharacterStore::BuySkin)
      .Operation("SelectSkin", &CharacterStore::SelectSkin)
      .Operation("ClearButtons", &CharacterStore::ClearButtons)
      .Operation("CloseAllVisuals", &CharacterStore::CloseAllVisuals)
      .Operation("PlaySound", &CharacterStore::PlaySound);
}

const PlayerSkinData& CharacterStore::catalogue() {
  return PlayerSkinData::Of(*world(), DATA);
}

// The default skin is made owned only while IDkey is missing. Its owned flag has to be stored
// before SetCharacter runs, because UpdateDisplay stores 0 for a skin without a flag and would
// then treat the default skin as not owned.
void CharacterStore::Start() {
  LoadAllCharacters();
  Prefs& prefs = world()->prefs();
  if (prefs.HasKey(IDkey)) {
    ID = prefs.GetInt(IDkey, 0);
  } else {
    prefs.SetInt(IDkey, defaultID);
    if (auto skin = GetPlayer(defaultID)) {
      prefs.SetInt(OwnedKey(*skin), 1);
      // The cards were made before the default skin was owned: its badge shows now.
      for (const Ref<CardUI>& c : cards)
        if (CardUI* card = c.get(); card && card->skin.ID == defaultID) card->Init();
    } else {
      world()->log().Warning("CharacterStore: no skin with defaultID " + std::to_string(defaultID) +
                             " in " + DATA + " to own on a fresh installation");
    }
    ID = defaultID;
  }
  SetCharacter(ID);
}

void CharacterStore::LoadAllCharacters() {
  Object* parent = cardParent.get();
  for (const PlayerSkin& skin : catalogue().allSkins) {
    Object* o = world()->Instantiate(cardPrefab, {}, math::Identity(),
                                     parent ? parent->transform() : nullptr);
    CardUI* card = o ? o->GetComponent<CardUI>() : nullptr;
    // Every card comes from the same template, so one failure ends the loop instead of logging
    // once per skin. An object without a CardUI is destroyed so that it does not stay under the
    // parent.
    if (!card) {
      world()->log().Warning("CharacterStore: the card template \"" + cardPrefab +
                             "\" gives no CardUI; the store shows no cards");
      if (o) world()->Destroy(o);
      return;
    }
    card->skin = skin;
    card->store = Ref<CharacterStore>(this);
    card->source = audioSource;
    card->Init();
    cards.push_back(Ref<CardUI>(card));
  }
}

void CharacterStore::SetCharacter(int32_t id) {
  CardUI* found = nullptr;
  for (const Ref<CardUI>& c : cards) {
    if (CardUI* card = c.get(); card && card->skin.ID == id) {
      found = card;
      break;
    }
  }
  if (!found) {
    // A stored ID that no card carries (a skin taken out of the catalogue): show the
    // first card rather than an empty store.
    for (const Ref<CardUI>& c : cards) {
      if ((found = c.get())) break;
    }
    world()->log().Warning("CharacterStore: no card for skin " + std::to_string(id) +
                           (found ? "; showing " + found->skin.characterName : ""));
    if (!found) return;
  }
  // The old flag drops before the new one rises, so displaying the same card again leaves it
  // highlighted.
  if (CardUI* before = cardSelected.get()) before->SetHigh(false);
  found->SetHigh(true);
  cardSelected = Ref<CardUI>(found);
  skinSelected = found->skin;
  UpdateDisplay(found->skin);
}

void CharacterStore::UpdateDisplay(const PlayerSkin& skin) {
  CloseAllVisuals();
  ClearButtons();
  SetLabel(nameDisplay, skin.characterName);
  SetLabel(nameTag, skin.characterTag);
  SetLabel(messageText, "");
  Prefs& prefs = world()->prefs();
  const std::string owned = OwnedKey(skin);
  const std::string adverts = AdvertsKey(skin);
  // On a skin's first display both counters are stored as 0 and the method runs again; the second
  // pass gets beyond this test because the key now exists.
  if (!prefs.HasKey(owned)) {
    prefs.SetInt(adverts, 0);
    prefs.SetInt(owned, 0);
    UpdateDisplay(skin);
    return;
  }
  if (prefs.GetInt(owned, 0) != 0) {
    Activate(SelectButton, true, "SelectButton");
    SetLabel(selectText, "SELECT");
  } else if (skin.realMoney) {
    Activate(RealMoneyButton, true, "RealMoneyButton");
  } else {
    const int32_t n = prefs.GetInt(adverts, 0);
    // Enough adverts turn into ownership here, at display time. With watchAdsCount 3, n = 2 shows
    // "Watch Ad 2/3"; at n = 3 the owned flag becomes 1 and the repeated call ends in the SELECT
    // branch.
    if (n >= skin.watchAdsCount) {
      prefs.SetInt(owned, 1);
      UpdateDisplay(skin);
      return;
    }
    if (Button* button = AdButton.get()) {
      // The button outlives the displayed skin, so the previous binding goes first; otherwise one
      // press would also ask for adverts for skins displayed earlier. The lambda holds its own
      // copies of the reference and the name because it runs after this call has returned.
      button->onClick.RemoveListener(adListener_);
      Ref<AdsManager> ads = adsManager;
      std::string name = skin.characterName;
      adListener_ = button->onClick.AddListener([ads, name] {
        if (AdsManager* a = ads.get()) a->ShowRewardedAd(name);
      });
    }
    SetLabel(adText, "Watch Ad " + std::to_string(n) + "/" + std::to_string(skin.watchAdsCount));
    SetLabel(buyText, std::to_string(skin.coinPrice));
    Activate(PurchaseButton, true, "PurchaseButton");
  }
  // Previews are found by the skin's ID, not by its place in the catalogue: four entries serve IDs
  // 0 to 3. An empty entry within the range shows nothing and logs nothing.
  if (skin.ID >= 0 && static_cast<size_t>(skin.ID) < playerVisual.size()) {
    if (Object* preview = playerVisual[static_cast<size_t>(skin.ID)].get())
      preview->SetActive(true);
  } else {
    world()->log().Warning("CharacterStore: no preview at position " + std::to_string(skin.ID) +
                           " of playerVisual");
  }
}

void CharacterStore::BuySkin() {
  if (!skinSelected) return;
  const PlayerSkin skin = *skinSelected;
  Prefs& prefs = world()->prefs();
  const int32_t balance = prefs.GetInt(MoneyManager::kMoneyKey, 0);
  if (skin.realMoney) return;
  // A skin owned already is never paid for twice.
  if (prefs.GetInt(OwnedKey(skin), 0) != 0) return;
  // A balance of 30 against a price of 50 is refused with "20 more needed"; a balance equal to the
  // price is enough and leaves 0.
  if (balance < skin.coinPrice) {
    SetLabel(messageText, "<color=red>Not enough coins: " +
                              std::to_string(skin.coinPrice - balance) + " more needed</color>");
    return;
  }
  // The new balance is stored before onMoneyChange is raised, because the coin displays read it
  // from the settings and would otherwise show the old amount.
  prefs.SetInt(MoneyManager::kMoneyKey, balance - skin.coinPrice);
  UnlockSkin(skin);
  PlaySound(buy);
  Actions::onMoneyChange.Invoke();
}

void CharacterStore::UnlockSkin(const std::optional<PlayerSkin>& skin) {
  const std::optional<PlayerSkin>& target = skin ? skin : skinSelected;
  if (!target) return;
  world()->prefs().SetInt(OwnedKey(*target), 1);
  ClearButtons();
  Activate(SelectButton, true, "SelectButton");
  SetLabel(selectText, "SELECT");
  // The badge appears only through Init, so the card runs it again now that the owned flag is
  // stored.
  if (CardUI* card = cardSelected.get()) card->Init();
}

void CharacterStore::SelectSkin() {
  if (!skinSelected) return;
  Prefs& prefs = world()->prefs();
  // This comparison must precede the write below, or the IDs would always match and neither the
  // room update nor the sound would happen.
  if (prefs.GetInt(IDkey, 0) != skinSelected->ID) {
    // The room hears of the new skin at once; outside a room nothing is sent.
    session::SetLocalPlayerProperty(net::NetClient::Of(*world()), session::keys::PlayerSkin,
                                    Value(skinSelected->ID));
    PlaySound(click);
  }
  prefs.SetInt(IDkey, skinSelected->ID);
  SetLabel(selectText, "SELECTED");
}

std::optional<PlayerSkin> CharacterStore::GetPlayer(int32_t id) {
  if (const PlayerSkin* skin = catalogue().Find(id)) return *skin;
  return std::nullopt;
}

void CharacterStore::ClearButtons() {
  Activate(RealMoneyButton, false, "RealMoneyButton");
  Activate(PurchaseButton, false, "PurchaseButton");
  Activate(SelectButton, false, "SelectButton");
}

void CharacterStore::CloseAllVisuals() {
  for (const ObjectRef& v : playerVisual) {
    if (Object* o = v.get(); o && o->activeSelf()) o->SetActive(false);
  }
}

void CharacterStore::PlaySound(std::string sound) {
  if (AudioSource* a = audioSource.get(); a && !sound.empty()) a->PlayOneShot(sound);
}

// A missing object is reported only when it should be shown; otherwise ClearButtons would log it
// on every display.
void CharacterStore::Activate(ObjectRef& object, bool active, const char* field) {
  if (Object* o = object.get()) {
    o->SetActive(active);
  } else if (active) {
    world()->log().Warning(std::string("CharacterStore: no ") + field + " to show");
  }
}

void CharacterStore::SetLabel(Ref<Text>& label, std::string text) {
  if (Text* t = label.get()) t->SetText(std::move(text));
}

}  // namespace hollow

#pragma once
// The store screen of the menu: one card per skin of the skin catalogue and a detail
// view of the skin on display (name, tag, preview, and one action). An owned skin can
// be selected for matches; one not owned is bought with coins or unlocked by watching
// rewarded adverts; a real-money skin only shows its own button.
//
// Stored settings, per skin (keys by plain concatenation, "SKİN" with the dotted İ):
//   "SKİN" + characterName   0 not owned, 1 owned; written 0 when first displayed
//   "AD" + characterName     rewarded adverts watched; written 0 when first displayed
// and `IDkey` ("PlayerSkinID"), the selected skin's ID.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "economy/AdsManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "player/PlayerSkinData.h"

namespace hollow {

class CardUI;

class CharacterStore : public Behaviour {
  HOLLOW_COMPONENT(CharacterStore, Behaviour)

 public:
  static constexpr const char* kOwnedPrefix = "SKİN";
  static constexpr const char* kAdvertsPrefix = "AD";

  int32_t ID = 0;                                   ///< the selected skin's ID, read at start
  std::string DATA = PlayerSkinData::kDefaultFile;  ///< the skin catalogue's content file
  std::string IDkey = "PlayerSkinID";               ///< stored-settings key of the selected skin
  int32_t defaultID = 0;                            ///< owned and selected on a fresh installation
  Ref<AudioSource> audioSource;                     ///< plays the store's sounds
  std::string hover;                                ///< not played by the store
  std::string click;                                ///< a different skin was selected
  std::string buy;                                  ///< a coin purchase
  Ref<Text> nameDisplay;
  Ref<Text> nameTag;
  Ref<Text> buyText;                       ///< the coin price
  Ref<Text> adText;                        ///< "Watch Ad n/m"
  Ref<Text> selectText;                    ///< "SELECT" or "SELECTED"
  Ref<Text> messageText;                   ///< why a purchase was refused; cleared on display
  std::vector<ObjectRef> playerVisual;     ///< one preview per skin, at the position of its ID
  ObjectRef cardParent;                    ///< container of the cards
  std::string cardPrefab;                  ///< template of one card, carrying a CardUI
  Ref<CardUI> cardSelected;                ///< the highlighted card
  std::optional<PlayerSkin> skinSelected;  ///< the skin on display
  std::vector<Ref<CardUI>> cards;          ///< in catalogue order
  ObjectRef SelectButton;
  ObjectRef RealMoneyButton;
  ObjectRef PurchaseButton;
  Ref<Button> AdButton;
  Ref<AdsManager> adsManager;

  /// A card per skin of the catalogue, under `cardParent`.
  void LoadAllCharacters();
  /// Highlights the card of skin `id` and displays its skin.
  void SetCharacter(int32_t id);
  /// Fills the detail view for `skin`.
  void UpdateDisplay(const PlayerSkin& skin);
  /// Buys the skin on display with coins when they cover its price; otherwise says
  /// how many are missing.
  void BuySkin();
  /// Marks `skin` (the one on display when empty) owned.
  void UnlockSkin(const std::optional<PlayerSkin>& skin = std::nullopt);
  /// Makes the skin on display the one used in matches.
  void SelectSkin();
  /// The first skin of the catalogue with that ID; empty when none.
  std::optional<PlayerSkin> GetPlayer(int32_t id);
  void ClearButtons();
  void CloseAllVisuals();
  /// Plays `sound` once on `audioSource`.
  void PlaySound(std::string sound);

  static std::string OwnedKey(const PlayerSkin& skin) { return kOwnedPrefix + skin.characterName; }
  static std::string AdvertsKey(const PlayerSkin& skin) {
    return kAdvertsPrefix + skin.characterName;
  }

 protected:
  void Start() override;

 private:
  const PlayerSkinData& catalogue();
  void Activate(ObjectRef& object, bool active, const char* field);
  void SetLabel(Ref<Text>& label, std::string text);
  uint64_t adListener_ = 0;  // the advert button's binding to the skin on display
};

}  // namespace hollow

#pragma once
// One card of the store: a skin's portrait, its owned badge and its button. Pressing
// it displays the card's skin in the store. The store highlights the card through its
// animation flag "High"; `highlight` follows that flag.

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/PlayerSkin.h"

namespace hollow {

class CharacterStore;

class CardUI : public Behaviour {
  HOLLOW_COMPONENT(CardUI, Behaviour)

 public:
  PlayerSkin skin;
  Ref<CharacterStore> store;
  Ref<Image> portrait;
  Ref<AudioSource> source;  ///< set by the store
  ObjectRef soldButton;     ///< the owned badge
  std::string clip;
  ObjectRef highlight;  ///< shown while the card's "High" flag is set
  Ref<Text> nameLabel;  ///< the skin's name on the card

  /// Shows the portrait, the name and, when the skin is owned, the badge; never hides it.
  void Init();
  /// Displays this card's skin, unless it is on display already.
  void click();
  /// Plays `clip` once on `source`.
  void PlayHover();
  /// The store's highlight: the card's animation flag "High".
  void SetHigh(bool high);
};

}  // namespace hollow

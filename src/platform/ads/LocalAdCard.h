#pragma once
// The full-screen card of the built-in advertising service: a picture, a title and a
// line of text over the whole screen, a countdown and a close button. An
// interstitial's close button works once the countdown has run out; a rewarded
// card closes at any time, and only a card that played through its countdown earns
// the reward. Time runs in real seconds, so a paused game still plays it.

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace hollow::ads {

/// What a card shows.
struct AdCreative {
  std::string title;
  std::string text;
  std::string picture;  ///< a picture of the content; empty: none
};

class LocalAdCard : public Behaviour {
  HOLLOW_COMPONENT(LocalAdCard, Behaviour)

 public:
  /// Hears the card; detached when its advert goes first.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void CardClicked() = 0;
    /// The card closed; `playedThrough` when its countdown had run out.
    virtual void CardClosed(bool playedThrough) = 0;
  };

  float seconds = 5;        ///< length of the countdown
  bool rewarded = false;    ///< closable at once; the countdown earns the reward
  Ref<Text> countdownText;  ///< "Reward in 4" / "Close in 4", then the end line
  Ref<Button> closeButton;  ///< interactable when the card may close

  /// A new card on screen, its own root object above every other canvas.
  static LocalAdCard* Show(World& world, const AdCreative& creative, bool rewarded, float seconds,
                           Listener* listener);

  void Detach() { listener_ = nullptr; }
  /// The close button: ends the card when it may close (its object goes too).
  void Close();
  /// The card's body was pressed.
  void Click();
  bool playedThrough() const { return elapsed_ >= seconds; }

 protected:
  void Update() override;

 private:
  void Refresh();
  Listener* listener_ = nullptr;
  float elapsed_ = 0;
  bool closed_ = false;
};

}  // namespace hollow::ads

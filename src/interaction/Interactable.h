#pragma once
// The generic usable object: using it runs its scene event on every client, players
// who join later included (the use travels as the buffered remote call "Interact").
// Doors wire `Openable` and a sound into that event; the monster opens doors with
// CallInteract and reads `open`.

#include <random>
#include <string>
#include <vector>

#include "interaction/contract/IInteractable.h"
#include "interaction/contract/InteractBase.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/World.h"

namespace hollow {

class Interactable : public InteractBase, public InteractProperties {
  HOLLOW_COMPONENT(Interactable, InteractBase)

 public:
  bool open = false;                   ///< door-like objects: toggled by Openable
  Ref<AudioSource> source;             ///< plays the opening and closing clips
  std::vector<std::string> openClip;   ///< candidates for the opening sound
  std::vector<std::string> closeClip;  ///< candidates for the closing sound

  /// Remote-call target "Interact": runs OnInteractEvent; the argument is ignored.
  void Interact(int32_t ıd) override;
  /// Sends "Interact" to all, buffered, through this object's NetView, with its own
  /// view id. The monster opens doors this way.
  void CallInteract();
  /// Toggles `open` and sets the matching animation trigger ("open" or "close"),
  /// clearing the other so a quick open-close pair leaves no stale trigger.
  void Openable();
  /// Plays one opening (closing) clip picked at random on `source`; nothing without one.
  void PlayOpeningSound();
  void PlayClosingSound();
  /// Makes the object unusable for the rest of the match.
  void CantInteract();
  /// Switches its pointer events on or off.
  void ActivePointerEnter(bool _bool);

 protected:
  void Awake() override;

 private:
  void PlayOneOf(const std::vector<std::string>& clips);
  std::minstd_rand random_{World::DrawSeed()};
};

}  // namespace hollow

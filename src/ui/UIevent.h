#pragma once
// The match's screen hub, one per match scene. Holds the groups of screen objects
// shown while spectating and while playing, the look sensitivity slider, the
// jumpscare pictures and the button of the hiding places.

#include <cstdint>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/ui/Slider.h"

namespace hollow {

class UIevent : public Behaviour {
  HOLLOW_COMPONENT(UIevent, Behaviour)

 public:
  /// The hub of the current scene, set when it is created.
  static inline PerWorld<UIevent> instance;

  std::vector<ObjectRef> SpectatorMod;  ///< shown while spectating: next-camera button and the like
  std::vector<ObjectRef> PlayableMod;   ///< shown while playing: touch controls and the like
  Ref<Slider> sensivitySlider;          ///< look sensitivity, read by the camera look
  Ref<Animator> FadeScreen;             ///< full-screen fade: triggers "close" and "flash"
  std::vector<ObjectRef> jumpscares;    ///< jumpscare pictures; entry 0 is the one for being caught
  ObjectRef hideableButton;             ///< enters or leaves a hiding place

  /// Shows or hides every object of SpectatorMod, in order; missing ones are skipped.
  void SpectatorModActive(bool _active);
  /// Shows or hides every object of PlayableMod, in order; missing ones are skipped.
  void PlayableModActive(bool _active);
  /// Shows or hides the hiding-place button.
  void HideButton(bool show);
  /// Kind 0 shows jumpscare entry 0; any other kind shows nothing.
  void OpenJumpscare(int32_t kind);
  /// Hides every jumpscare picture that is shown.
  void CloseAllJumpscares();
  /// The local player died: hides the playable group and starts the death sequence.
  void ChangeSpectatorMod();
  /// The death sequence: fade, 4 s, jumpscares off, then spectating while anybody lives.
  Routine change();

  static constexpr float kDeathScreenSeconds = 4;

 protected:
  void Awake() override;
};

}  // namespace hollow

#pragma once
// The match's screen hub, one per match scene: the chat and player-list panels, the
// groups of screen objects shown while spectating and while playing, the look
// sensitivity slider, the fade screen, the jumpscare pictures, the in-match quality
// buttons and the button of the hiding places; and the short death sequence that
// leads into spectating.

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
  /// Seconds from the death to the spectator view.
  static constexpr float kDeathSeconds = 4;

  /// The hub of the current scene, set when it is created.
  static inline PerWorld<UIevent> instance;

  ObjectRef chatMenu;                   ///< the chat panel
  ObjectRef tabMenu;                    ///< the player list panel
  std::vector<ObjectRef> SpectatorMod;  ///< shown while spectating: next-camera button and the like
  std::vector<ObjectRef> PlayableMod;   ///< shown while playing: touch controls and the like
  Ref<Slider> sensivitySlider;          ///< look sensitivity, read by the camera look
  Ref<Animator> FadeScreen;             ///< full-screen fade; triggers "close" and "flash"
  std::vector<ObjectRef> jumpscares;    ///< jumpscare pictures; entry 0 is the one for being caught
  std::vector<Ref<Animator>> buttonAnimator;  ///< quality buttons, one per level; flag "open"
  ObjectRef hideableButton;                   ///< enters or leaves a hiding place

  /// Shows or hides every object of SpectatorMod, in order; missing ones are skipped.
  void SpectatorModActive(bool _active);
  /// Shows or hides every object of PlayableMod, in order; missing ones are skipped.
  void PlayableModActive(bool _active);
  /// Bound to a button: shows the player list if hidden, hides it if shown.
  void Active();
  /// Bound to a button: the same for the chat panel.
  void ChatActive();
  /// Shows or hides the hiding-place button.
  void HideButton(bool show);
  /// Kind 0 shows jumpscare entry 0; any other kind shows nothing.
  void OpenJumpscare(int32_t kind);
  /// Hides every jumpscare picture that is shown.
  void CloseAllJumpscares();
  /// The local player died: hides the playable group and runs the death sequence.
  void ChangeSpectatorMod();
  /// The death sequence: fade, 4 s, then the spectator view while somebody still lives.
  Routine change();
  /// Bound to the quality buttons: marks the level's button and switches to that level.
  void SetGrap(int32_t level);
  /// Only switches the graphics quality to that level.
  void SetQualityLevel(int32_t index);

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace hollow

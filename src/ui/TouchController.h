#pragma once
// The local player's look input: hands the movement of the touch look area to the
// player's camera look every frame. On a computer it also captures the mouse while
// the player plays (no touch seen, no pause, help, chat, player list or end screen in
// the way) and adds the mouse's movement, in inches like a finger's, so the stored
// sensitivity turns both alike. Switched off (death, a fall, the bike), it lets the
// pointer go.

#include "platform/engine/Behaviour.h"
#include "player/CameraLook.h"
#include "ui/FirstMatchHelp.h"
#include "ui/FixedTouchField.h"

namespace hollow {

class TouchController : public Behaviour {
  HOLLOW_COMPONENT(TouchController, Behaviour)

 public:
  Ref<FixedTouchField> _FixedTouchField;  ///< the look area; the scene's first when left empty
  Ref<CameraLook> _CameraLook;            ///< the camera look of the same player

  /// True when the mouse should be captured for looking this frame.
  bool WantsPointer() const;

 protected:
  void Start() override;
  void Update() override;
  /// A look switched off in the middle of a drag must not go on turning the camera.
  void OnDisable() override;

 public:
  /// Frames of a held pointer before its movement looks.
  static constexpr int kLookAfterFrames = 2;

 private:
  Ref<FirstMatchHelp> help_;  // the scene's help card, which wants the pointer free
  bool captured_ = false;
  int heldFrames_ = 0;  // frames in a row the pointer has been asked to be held
};

}  // namespace hollow

#pragma once
// The local player's touch look: hands the movement of the look area to the
// player's camera look every frame.

#include "platform/engine/Behaviour.h"
#include "player/CameraLook.h"
#include "ui/FixedTouchField.h"

namespace hollow {

class TouchController : public Behaviour {
  HOLLOW_COMPONENT(TouchController, Behaviour)

 public:
  Ref<FixedTouchField> _FixedTouchField;  ///< the look area; the scene's first when left empty
  Ref<CameraLook> _CameraLook;            ///< the camera look of the same player

 protected:
  void Start() override;
  void Update() override;
  /// A look switched off in the middle of a drag must not go on turning the camera.
  void OnDisable() override;
};

}  // namespace hollow

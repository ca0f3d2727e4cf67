#pragma once
// Turns the menu's character model with a finger (or mouse) drag, easing toward the
// heading the drag asks for.

#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/ui/Vec2Field.h"
#include "ui/FixedTouchField.h"

namespace hollow {

class MenuCharacterRotation : public Behaviour {
  HOLLOW_COMPONENT(MenuCharacterRotation, Behaviour)

 public:
  Ref<Transform> characterTransform;
  Ref<FixedTouchField> touchInput;
  int32_t sens = 60;             ///< degrees per second per inch of drag per frame
  float XMove = 0;               ///< last turn step, degrees
  Vec2 _touchInput{0, 0};        ///< last drag input
  float currentYRotation = 175;  ///< shown heading, degrees
  float targetYRotation = 180;   ///< wanted heading, degrees
  float rotationSpeed = 5;       ///< smoothing rate

 protected:
  void OnEnable() override;
  void Update() override;
};

}  // namespace hollow

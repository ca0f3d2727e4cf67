/*
 * Turns drag input into a wanted heading and moves the shown heading part of the way there each
 * frame. The easing also runs without a touch field or a drag, so a turn glides on after the
 * finger stops.
 */
#include "ui/MenuCharacterRotation.h"

#include <algorithm>

#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(MenuCharacterRotation) {
  t.Field("characterTransform", &MenuCharacterRotation::characterTransform)
      .Field("touchInput", &MenuCharacterRotation::touchInput)
      .Field("sens", &MenuCharacterRotation::sens)
      .Field("XMove", &MenuCharacterRotation::XMove)
      .Field("_touchInput", &MenuCharacterRotation::_touchInput)
      .Field("currentYRotation", &MenuCharacterRotation::currentYRotation)
      .Field("targetYRotation", &MenuCharacterRotation::targetYRotation)
      .Field("rotationSpeed", &MenuCharacterRotation::rotationSpeed);
}

void MenuCharacterRotation::OnEnable() {
  // Starting 10 degrees short of the target makes the model turn into place whenever it is
  // enabled.
  currentYRotation = 170;
  targetYRotation = 180;
}

void MenuCharacterRotation::Update() {
  const float dt = time().deltaTime;
  if (const FixedTouchField* field = touchInput.get()) {
    _touchInput = field->TouchDist;
    if (_touchInput.x * _touchInput.x + _touchInput.y * _touchInput.y >= 1e-10f) {
      XMove = _touchInput.x * static_cast<float>(sens) * dt;
      targetYRotation -= XMove;
    }
  }
  // With dt 0.02 and speed 5 the step is 0.1 of the gap, so 170 moves to 171. The cap at 1 keeps a
  // long frame from overshooting.
  currentYRotation =
      math::Lerp(currentYRotation, targetYRotation, std::min(dt * rotationSpeed, 1.0f));
  if (Transform* character = characterTransform.get())
    character->setEulerAngles({0, currentYRotation, 0});
}

}  // namespace hollow

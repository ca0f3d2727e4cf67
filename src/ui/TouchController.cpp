/*
 * Copies the look area's movement into the camera look on every update, once Start has filled in
 * or reported the missing references.
 */
#include "ui/TouchController.h"

#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(TouchController) {
  t.Field("_FixedTouchField", &TouchController::_FixedTouchField)
      .Field("_CameraLook", &TouchController::_CameraLook);
}

void TouchController::Start() {
  if (!_FixedTouchField) _FixedTouchField = world()->FindObjectOfType<FixedTouchField>();
  if (!_FixedTouchField)
    log().Warning(describe() + ": no FixedTouchField in the scene; no touch look");
  // Only the look area is searched for; the camera look has to be assigned.
  if (!_CameraLook) log().Warning(describe() + ": no _CameraLook; no touch look");
}

void TouchController::Update() {
  CameraLook* look = _CameraLook.get();
  FixedTouchField* field = _FixedTouchField.get();
  if (!look || !field) return;
  // Overwrites rather than adds, and the last value stays in LockAxis when updates stop, which is
  // why OnDisable zeroes it.
  look->LockAxis = field->TouchDist;
}

void TouchController::OnDisable() {
  if (CameraLook* look = _CameraLook.get()) look->LockAxis = {0, 0};
}

}  // namespace hollow

/*
 * Turns the mouse movement of each frame into a first-person view. Awake locks the cursor and
 * zeroes the pitch sum, then Update has CameraRotation read both named axes, tilt this transform
 * and turn the body if one is set. The pitch is tracked in xAxisClamp beside the transform's own
 * rotation, so both must change together.
 */
#include "player/PlayerLook.h"

#include "platform/engine/World.h"
#include "player/CameraLook.h"

namespace hollow {

HOLLOW_TYPE(PlayerLook) {
  t.Field("mouseXInputName", &PlayerLook::mouseXInputName)
      .Field("mouseYInputName", &PlayerLook::mouseYInputName)
      .Field("mouseSensitivity", &PlayerLook::mouseSensitivity)
      .Field("playerBody", &PlayerLook::playerBody)
      .Field("xAxisClamp", &PlayerLook::xAxisClamp)
      .Operation("LockCursor", &PlayerLook::LockCursor)
      .Operation("CameraRotation", &PlayerLook::CameraRotation)
      .Operation("ClampXAxisRotationToValue", &PlayerLook::ClampXAxisRotationToValue);
}

void PlayerLook::Awake() {
  LockCursor();
  xAxisClamp = 0;
}

void PlayerLook::Update() {
  CameraRotation();
}

void PlayerLook::LockCursor() {
  world()->input().cursor.locked = true;
}

float PlayerLook::Axis(const std::string& name) {
  const Input& input = world()->input();
  if (name == "Mouse X") return input.mouseDelta().x;
  if (name == "Mouse Y") return input.mouseDelta().y;
  // One flag serves both axes: the first unknown name is logged once instead of on every frame.
  if (!warnedAxis_) {
    warnedAxis_ = true;
    log().Warning(describe() + ": no input axis \"" + name + "\"; it reads 0");
  }
  return 0;
}

void PlayerLook::CameraRotation() {
  // The axes are this frame's movement: scaled by a fixed time, not the frame's, so the same
  // hand movement turns as far at any frame rate.
  float mx = Axis(mouseXInputName) * mouseSensitivity * CameraLook::kLookSeconds;
  float my = Axis(mouseYInputName) * mouseSensitivity * CameraLook::kLookSeconds;
  xAxisClamp += my;
  // With the sum at 85 and my at 10, 95 is cut to 90, my becomes 0 so that Rotate adds no tilt,
  // and the pitch is set to 270, the Euler form of -90, because upward movement rotates by -my.
  if (xAxisClamp > 90) {
    xAxisClamp = 90;
    my = 0;
    ClampXAxisRotationToValue(270);
  } else if (xAxisClamp < -90) {
    xAxisClamp = -90;
    my = 0;
    ClampXAxisRotationToValue(90);
  }
  transform()->Rotate({-my, 0, 0});
  if (Transform* body = playerBody.get()) body->Rotate({0, mx, 0});
}

void PlayerLook::ClampXAxisRotationToValue(float value) {
  Vec3 angles = transform()->eulerAngles();
  angles.x = value;
  transform()->setEulerAngles(angles);
}

}  // namespace hollow

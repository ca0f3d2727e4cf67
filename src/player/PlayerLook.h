#pragma once
// Looking around with the mouse on a computer: on a camera, it tilts the camera
// with one named input axis and turns the body with the other. Axis "Mouse X" is the
// mouse's sideways movement of the frame in pixels, "Mouse Y" its upward movement.

#include <string>

#include "platform/engine/Behaviour.h"

namespace hollow {

class PlayerLook : public Behaviour {
  HOLLOW_COMPONENT(PlayerLook, Behaviour)

 public:
  // Editor-set; only this component uses them.
  std::string mouseXInputName;  ///< horizontal axis
  std::string mouseYInputName;  ///< vertical axis
  float mouseSensitivity = 0;   ///< degrees per second per unit of axis input
  Ref<Transform> playerBody;    ///< turned about its up axis
  float xAxisClamp = 0;         ///< accumulated pitch, degrees, -90..90

  /// Locks the cursor to the window.
  void LockCursor();
  /// Applies the mouse axes of this frame.
  void CameraRotation();
  /// Sets the camera's pitch to `value` degrees, keeping its other angles.
  void ClampXAxisRotationToValue(float value);

 protected:
  void Awake() override;
  void Update() override;

 private:
  float Axis(const std::string& name);
  bool warnedAxis_ = false;
};

}  // namespace hollow

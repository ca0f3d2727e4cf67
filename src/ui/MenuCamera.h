#pragma once
// Picks the menu camera's field of view from the screen's shape: wider on screens
// narrower than 1.7 : 1, so the menu's scene fits.

#include "platform/engine/Behaviour.h"
#include "platform/render/Camera.h"

namespace hollow {

class MenuCamera : public Behaviour {
  HOLLOW_COMPONENT(MenuCamera, Behaviour)

 public:
  static constexpr float kNarrowFov = 76;  ///< degrees, below 1.7 : 1
  static constexpr float kWideFov = 60;    ///< degrees, from 1.7 : 1 on

  Ref<Camera> mainCamera;

  /// The field of view for a screen of this width / height.
  static float FieldOfViewFor(float aspect);

 protected:
  void Start() override;
};

}  // namespace hollow

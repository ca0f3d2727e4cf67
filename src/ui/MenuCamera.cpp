/*
 * Sets the camera's field of view once, at start, from the screen's width divided by its height.
 */
#include "ui/MenuCamera.h"

#include <cmath>
#include <string>

#include "platform/engine/World.h"
#include "platform/render/Screen.h"

namespace hollow {

HOLLOW_TYPE(MenuCamera) {
  t.Field("mainCamera", &MenuCamera::mainCamera);
}

float MenuCamera::FieldOfViewFor(float aspect) {
  // 1920 x 1080 gives about 1.78 and so 60 degrees; 1024 x 768 gives about 1.33 and so 76.
  return std::fabs(aspect) < 1.7f ? kNarrowFov : kWideFov;
}

void MenuCamera::Start() {
  const Screen& screen = Screen::Of(*world());
  const float aspect = static_cast<float>(screen.width()) / static_cast<float>(screen.height());
  if (Camera* camera = mainCamera.get()) camera->fieldOfView = FieldOfViewFor(aspect);
  log().Info("Aspect Ratio: " + std::to_string(aspect));
}

}  // namespace hollow

/*
 * Registers the camera's settings as named fields and keeps the camera in its World's
 * RenderRegistry between OnEnable and OnDisable, which must stay paired.
 */
#include "platform/render/Camera.h"

#include "platform/render/RenderRegistry.h"

namespace hollow {

HOLLOW_TYPE(Camera) {
  t.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("depth", &Camera::depth);
}

void Camera::OnEnable() {
  RenderRegistry::Of(*world()).Add(this);
}

void Camera::OnDisable() {
  RenderRegistry::Of(*world()).Remove(this);
}

}  // namespace hollow

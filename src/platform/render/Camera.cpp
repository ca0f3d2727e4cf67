#include "platform/render/Camera.h"

namespace hollow {

HOLLOW_TYPE(Camera) {
  t.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("depth", &Camera::depth);
}

}  // namespace hollow

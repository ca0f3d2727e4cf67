/*
 * Registers the canvas's fields by name and computes its pixel scale and its place among nested
 * canvases.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

namespace hollow {

HOLLOW_TYPE(Canvas) {
  t.Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortOrder", &Canvas::sortOrder)
      .Field("worldSpace", &Canvas::worldSpace);
}

float Canvas::ScaleFactor(int screenW, int screenH) const {
  // Written as a negation so NaN is caught too.
  if (screenW <= 0 || screenH <= 0 || !(referenceResolution.x > 0) || !(referenceResolution.y > 0))
    return 1;
  float match = math::Clamp01(matchWidthOrHeight);
  float logW = std::log2(static_cast<float>(screenW) / referenceResolution.x);
  float logH = std::log2(static_cast<float>(screenH) / referenceResolution.y);
  // For a 1920x1080 reference and a 3840x1080 window, a match of 0.5 gives about 1.41.
  return std::exp2(math::Lerp(logW, logH, match));
}

bool Canvas::isRootCanvas() const {
  // Starts at the parent, so its own Canvas does not count.
  for (const Transform* t = transform()->parent(); t; t = t->parent())
    if (t->object()->GetComponent<Canvas>()) return false;
  return true;
}

}  // namespace hollow

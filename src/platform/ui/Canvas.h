#pragma once
// The root of a screen layout. Everything below it is laid out in reference pixels
// and scaled to the window: the scale blends the width ratio and the height ratio
// (in log space, so a window twice as wide and half as high keeps scale 1 at 0.5).
//
// A world-space canvas (a name tag) is no part of the screen: it takes no pointer and
// is drawn where its object stands, facing the camera, one reference pixel being as
// many metres as the object's scale; its rect is its UIRect's size, the pivot on the
// object's position.

#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/ui/Vec2Field.h"

namespace hollow {

class Canvas : public Behaviour {
  HOLLOW_COMPONENT(Canvas, Behaviour)

 public:
  Vec2 referenceResolution{1920, 1080};  // pixels the layout was made for
  float matchWidthOrHeight = 0.5f;       // 0 follows the width, 1 the height; clamped to 0..1
  // A root canvas with a higher sort order draws later, on top; canvases inside one only group.
  int32_t sortOrder = 0;
  bool worldSpace = false;

  /// Screen pixels per reference pixel for a window of `screenW` x `screenH` pixels; 1 for a
  /// window or reference size that is not positive.
  float ScaleFactor(int screenW, int screenH) const;
  /// True when no ancestor carries a Canvas: this one owns the screen and its sort order counts.
  bool isRootCanvas() const;
};

}  // namespace hollow

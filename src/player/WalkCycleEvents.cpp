/*
 * Turns the object's horizontal movement into footfall events: OnEnable restarts the measure and
 * Update adds each frame's distance to it.
 */
#include "player/WalkCycleEvents.h"

namespace hollow {

HOLLOW_TYPE(WalkCycleEvents) {
  t.Field("strideLength", &WalkCycleEvents::strideLength)
      .Field("jumpDistance", &WalkCycleEvents::jumpDistance)
      .Field("onStep", &WalkCycleEvents::onStep);
}

void WalkCycleEvents::OnEnable() {
  last_ = transform()->position();
  walked_ = 0;
}

void WalkCycleEvents::Update() {
  const Vec3 now = transform()->position();
  const float moved = glm::length(Vec3(now.x - last_.x, 0, now.z - last_.z));
  last_ = now;
  if (moved > jumpDistance || strideLength <= 0) return;
  walked_ += moved;
  if (walked_ < strideLength) return;
  walked_ -= strideLength;
  // At stride 0.8, 0.7 walked plus 1.0 moved leaves 0.9, another whole stride, which is dropped.
  if (walked_ >= strideLength) walked_ = 0;  // at most one footfall a frame
  onStep.Invoke();
}

}  // namespace hollow

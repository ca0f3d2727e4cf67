#pragma once
// The look area of the touch screen: turns the drag of the finger (or of the mouse)
// that pressed it into a movement per frame, in inches of screen, so that the turn
// speed does not depend on the screen's pixel density.

#include <cstdint>

#include "platform/ui/PointerHandler.h"
#include "platform/ui/Vec2Field.h"

namespace hollow {

class FixedTouchField : public PointerHandler {
  HOLLOW_COMPONENT(FixedTouchField, PointerHandler)

 public:
  /// Dots per inch taken for a screen that reports none (no screen here reports one).
  static constexpr float kDefaultDpi = 96;
  /// The dots per inch of the screen of `world`.
  static float ScreenDpi(const World& world);

  Vec2 TouchDist{0, 0};    ///< inches moved since the last frame; zero while not pressed
  Vec2 PointerOld{0, 0};   ///< pixels: where the pointer was at the last frame
  int32_t PointerId = -1;  ///< the pointer that pressed the area; negative for the mouse
  bool Pressed = false;    ///< a pointer is down on the area

  bool Handles(PointerEvent kind) const override;
  void OnPointer(PointerEvent kind, const PointerEventData& data) override;

 protected:
  void Update() override;
};

}  // namespace hollow

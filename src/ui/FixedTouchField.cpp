#include "ui/FixedTouchField.h"

#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(FixedTouchField) {
  t.Field("TouchDist", &FixedTouchField::TouchDist)
      .Field("PointerOld", &FixedTouchField::PointerOld)
      .Field("PointerId", &FixedTouchField::PointerId)
      .Field("Pressed", &FixedTouchField::Pressed);
}

float FixedTouchField::ScreenDpi(const World&) {
  return kDefaultDpi;
}

bool FixedTouchField::Handles(PointerEvent kind) const {
  return kind == PointerEvent::Down || kind == PointerEvent::Up;
}

void FixedTouchField::OnPointer(PointerEvent kind, const PointerEventData& data) {
  if (kind == PointerEvent::Down) {
    Pressed = true;
    PointerId = data.pointerId;
    PointerOld = data.position;
  } else if (kind == PointerEvent::Up) {
    Pressed = false;
  }
}

void FixedTouchField::Update() {
  if (!Pressed) {
    TouchDist = {0, 0};
    return;
  }
  // The touch is found by its finger, not by its place in the list: when another finger
  // lifts, the list closes up and a place would name the wrong touch, or none.
  const Input& input = world()->input();
  Vec2 p = input.mousePosition();
  for (int i = 0; i < input.touchCount(); ++i)
    if (Touch t = input.GetTouch(i); PointerId >= 0 && t.fingerId == PointerId) p = t.position;
  TouchDist = (p - PointerOld) / ScreenDpi(*world());
  PointerOld = p;
}

}  // namespace hollow

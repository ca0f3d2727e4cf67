/*
 * Gives a direction from one of two sources: the drag of the pointer holding the stick, or the
 * keys when none does. Down stores the pointer's id, and later events count only if they carry the
 * same id. ResetHandle clears the holder, the drag and the knob together, on release, on Hide and
 * on disabling.
 */
#include "platform/ui/Joystick.h"

#include <algorithm>

#include "platform/engine/World.h"
#include "platform/ui/UISystem.h"

namespace hollow {

HOLLOW_TYPE(Joystick) {
  t.Field("handleRange", &Joystick::handleRange)
      .Field("handle", &Joystick::handle)
      .Field("forwardKey", &Joystick::forwardKey)
      .Field("backKey", &Joystick::backKey)
      .Field("leftKey", &Joystick::leftKey)
      .Field("rightKey", &Joystick::rightKey);
  t.Operation("Show", &Joystick::Show)
      .Operation("Hide", &Joystick::Hide)
      .Operation("ResetHandle", &Joystick::ResetHandle);
}

Vec2 Joystick::Direction() const {
  if (!isActiveAndEnabled()) return {0, 0};
  // Tests whether an id is stored, not its number, so pointer 0 counts. A held stick resting at
  // its centre gives zero even with keys down.
  if (pointer_) return drag_;
  return Keys();
}

float Joystick::Horizontal() const {
  return Direction().x;
}

float Joystick::Vertical() const {
  return Direction().y;
}

Vec2 Joystick::Keys() const {
  const UISystem* ui = world()->system<UISystem>();
  if (ui && ui->focused()) return {0, 0};
  auto held = [this](std::string_view action, KeyCode key) {
    return actionHook ? actionHook(action) : world()->input().GetKey(key);
  };
  // Opposite keys cancel to 0. Two neighbouring keys give (1, 1), of length about 1.41, since only
  // drags are limited to the unit circle.
  float x = (held("Right", rightKey) ? 1.0f : 0.0f) - (held("Left", leftKey) ? 1.0f : 0.0f);
  float y = (held("Forward", forwardKey) ? 1.0f : 0.0f) - (held("Back", backKey) ? 1.0f : 0.0f);
  return {x, y};
}

void Joystick::Show() {
  object()->SetActive(true);
}

void Joystick::Hide() {
  ResetHandle();
  object()->SetActive(false);
}

void Joystick::ResetHandle() {
  pointer_.reset();
  drag_ = {0, 0};
  if (UIRect* knob = handle.get()) knob->anchoredPosition = {0, 0};
}

void Joystick::OnDisable() {
  ResetHandle();
}

bool Joystick::Handles(PointerEvent kind) const {
  return kind == PointerEvent::Down || kind == PointerEvent::Up ||
         kind == PointerEvent::BeginDrag || kind == PointerEvent::Drag ||
         kind == PointerEvent::EndDrag;
}

void Joystick::OnPointer(PointerEvent kind, const PointerEventData& data) {
  switch (kind) {
    case PointerEvent::Down:
      // A second finger landing on a held stick does not take it over.
      if (pointer_) return;
      pointer_ = data.pointerId;
      Follow(data.position);
      return;
    case PointerEvent::Drag:
      if (pointer_ == data.pointerId) Follow(data.position);
      return;
    case PointerEvent::Up:
    case PointerEvent::EndDrag:
      // Release may be reported as Up and as EndDrag; after the first, pointer_ is empty and
      // matches no id, so the second does nothing.
      if (pointer_ == data.pointerId) ResetHandle();
      return;
    default:
      return;
  }
}

void Joystick::Follow(Vec2 position) {
  auto* rect = GetComponent<UIRect>();
  if (!rect) return;
  PixelRect r = UISystem::ScreenRectOf(*rect);
  float scale = UISystem::ScaleOf(*rect);
  // Positions are in screen pixels, so handleRange is scaled up to match; the rect's sides are
  // already in pixels.
  float radius = handleRange > 0 ? handleRange * scale : std::min(r.width, r.height) * 0.5f;
  if (!(radius > 0) || !(scale > 0)) return;
  Vec2 v = (position - r.center()) / radius;
  float length = glm::length(v);
  // With radius 100, a pointer 150 right and 200 up gives (1.5, 2), length 2.5, shortened to (0.6,
  // 0.8).
  if (length > 1) v /= length;
  drag_ = v;
  // Dividing by the scale returns to reference pixels: 0.6 of radius 100 at scale 2 moves the knob
  // 30.
  if (UIRect* knob = handle.get()) knob->anchoredPosition = v * radius / scale;
}

}  // namespace hollow

/*
 * Scrolls by changing the content's anchoredPosition. Distances are measured in screen pixels
 * through UISystem and divided by the canvas scale before they are stored, because
 * anchoredPosition is in reference pixels. Drags and wheel steps move the content first and clamp
 * it afterwards, and LateUpdate clamps again.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>

#include "platform/ui/UISystem.h"

namespace hollow {

HOLLOW_TYPE(ScrollRect) {
  t.Field("content", &ScrollRect::content)
      .Field("viewport", &ScrollRect::viewport)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
  t.Operation("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition);
}

// False without content, without a rect to serve as the viewport, or with a scale that is not
// positive; callers then leave the content alone, which also keeps their divisions by the scale
// defined.
bool ScrollRect::Measure(Geometry& g) const {
  UIRect* c = content.get();
  if (!c) return false;
  UIRect* v = viewport.get();
  if (!v) v = GetComponent<UIRect>();
  if (!v) return false;
  g.view = UISystem::ScreenRectOf(*v);
  g.content = UISystem::ScreenRectOf(*c);
  g.scale = UISystem::ScaleOf(*c);
  return g.scale > 0;
}

Object* ScrollRect::viewportObject() const {
  UIRect* v = viewport.get();
  return v ? v->object() : object();
}

Vec2 ScrollRect::normalizedPosition() const {
  Geometry g;
  if (!Measure(g)) return {0, 1};
  Vec2 out{0, 1};
  float rangeX = g.content.width - g.view.width;
  if (rangeX > 0) out.x = math::Clamp01((g.view.x - g.content.x) / rangeX);
  float rangeY = g.content.height - g.view.height;
  // Measured between the top edges: content 500 high in a view 200 high has a range of 300, and
  // with its top 75 above the view's top it reads 1 - 75 / 300 = 0.75.
  if (rangeY > 0) out.y = math::Clamp01(1 - (g.content.yMax() - g.view.yMax()) / rangeY);
  return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
  Geometry g;
  if (!Measure(g)) return;
  position = glm::clamp(position, Vec2(0), Vec2(1));
  Vec2 move{0, 0};
  float rangeX = std::max(0.0f, g.content.width - g.view.width);
  // At 0 the left edges meet; at 1 the content lies a whole range further left, so the right edges
  // meet. The horizontal and vertical switches are not consulted here.
  move.x = (g.view.x - rangeX * position.x) - g.content.x;
  float rangeY = std::max(0.0f, g.content.height - g.view.height);
  move.y = (g.view.yMax() + rangeY * (1 - position.y)) - g.content.yMax();
  content->anchoredPosition += move / g.scale;
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
  SetNormalizedPosition({normalizedPosition().x, y});
}

void ScrollRect::ScrollBy(Vec2 pixels) {
  MoveContent(pixels);
  Clamp();
}

void ScrollRect::MoveContent(Vec2 pixels) {
  Geometry g;
  if (!Measure(g)) return;
  if (!horizontal) pixels.x = 0;
  if (!vertical) pixels.y = 0;
  content->anchoredPosition += pixels / g.scale;
}

void ScrollRect::Clamp() {
  Geometry g;
  if (!Measure(g)) return;
  // Content shorter than the view sits at its start (top, left).
  Vec2 move{0, 0};
  float rangeX = std::max(0.0f, g.content.width - g.view.width);
  // The left edge may lie from one range left of the view's edge up to that edge: a view at 0, 100
  // wide, with content 300 wide allows -200..0. The range is never negative, which std::clamp
  // needs for its bounds.
  float left = std::clamp(g.content.x, g.view.x - rangeX, g.view.x);
  move.x = left - g.content.x;
  float rangeY = std::max(0.0f, g.content.height - g.view.height);
  float top = std::clamp(g.content.yMax(), g.view.yMax(), g.view.yMax() + rangeY);
  move.y = top - g.content.yMax();
  if (move.x != 0 || move.y != 0) content->anchoredPosition += move / g.scale;
}

void ScrollRect::LateUpdate() {
  // The content may have grown or shrunk this frame (rows added, removed).
  Clamp();
}

bool ScrollRect::Handles(PointerEvent kind) const {
  return kind == PointerEvent::BeginDrag || kind == PointerEvent::Drag ||
         kind == PointerEvent::EndDrag || kind == PointerEvent::Scroll;
}

void ScrollRect::OnPointer(PointerEvent kind, const PointerEventData& data) {
  if (kind == PointerEvent::Drag) {
    ScrollBy(data.delta);
  } else if (kind == PointerEvent::Scroll) {
    // The wheel turned away from the user shows what lies above: the content goes down.
    Geometry g;
    // Scaled to screen pixels because MoveContent divides by the scale again: one step at
    // sensitivity 40 and scale 2 is 80 screen pixels, stored as 40.
    if (Measure(g)) ScrollBy(-data.scrollDelta * scrollSensitivity * g.scale);
  }
}

}  // namespace hollow

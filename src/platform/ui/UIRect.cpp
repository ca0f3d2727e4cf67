/*
 * Works out where a rect lies by climbing to the root canvas, or past the topmost ancestor, and
 * placing each rect in its parent's on the way back down. The scale found at the top is passed
 * down unchanged. Results are computed afresh on each call.
 */
#include "platform/ui/UIRect.h"

#include <algorithm>

#include "platform/ui/Canvas.h"

namespace hollow {

HOLLOW_TYPE(UIRect) {
  t.Field("anchorMin", &UIRect::anchorMin)
      .Field("anchorMax", &UIRect::anchorMax)
      .Field("pivot", &UIRect::pivot)
      .Field("anchoredPosition", &UIRect::anchoredPosition)
      .Field("sizeDelta", &UIRect::sizeDelta);
}

namespace {

struct Frame {
  PixelRect rect;
  float scale;
};

Canvas* RootCanvasOf(const Transform* t) {
  Canvas* found = nullptr;
  // Each canvas found replaces the one below it, so the topmost wins.
  for (; t; t = t->parent())
    if (auto* c = t->object()->GetComponent<Canvas>()) found = c;
  return found;
}

// The rectangle children of `t` measure against.
Frame FrameOf(const Transform* t, int screenW, int screenH) {
  PixelRect screen{0, 0, static_cast<float>(std::max(screenW, 0)),
                   static_cast<float>(std::max(screenH, 0))};
  for (; t; t = t->parent()) {
    auto* canvas = t->object()->GetComponent<Canvas>();
    // Tested before the UIRect, so the layout of a root canvas's own object is ignored and it
    // covers the screen.
    if (canvas && canvas->isRootCanvas()) return {screen, canvas->ScaleFactor(screenW, screenH)};
    if (auto* rect = t->object()->GetComponent<UIRect>()) {
      Frame parent = FrameOf(t->parent(), screenW, screenH);
      return {rect->Place(parent.rect, parent.scale), parent.scale};
    }
  }
  return {screen, 1};
}

}  // namespace

PixelRect UIRect::Place(const PixelRect& parent, float scale) const {
  Vec2 parentMin{parent.x, parent.y};
  Vec2 parentSize{parent.width, parent.height};
  Vec2 boxMin = parentMin + anchorMin * parentSize;
  Vec2 boxSize = (anchorMax - anchorMin) * parentSize;
  // A parent 1000 wide from 0, anchors 0 and 1, sizeDelta -100, pivot 0.5 and scale 1 give size
  // 900 and pivot point 500, so the rect runs from 50 to 950. A size below zero becomes zero.
  Vec2 size = glm::max(boxSize + sizeDelta * scale, Vec2(0));
  Vec2 pivotPoint = boxMin + boxSize * pivot + anchoredPosition * scale;
  Vec2 min = pivotPoint - pivot * size;
  return {min.x, min.y, size.x, size.y};
}

PixelRect UIRect::ScreenRect(int screenW, int screenH) const {
  return FrameOf(transform(), screenW, screenH).rect;
}

float UIRect::CanvasScale(int screenW, int screenH) const {
  Canvas* canvas = rootCanvas();
  return canvas ? canvas->ScaleFactor(screenW, screenH) : 1;
}

Canvas* UIRect::rootCanvas() const {
  return RootCanvasOf(transform());
}

}  // namespace hollow

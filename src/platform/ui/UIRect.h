#pragma once
// The placement of a screen object inside its parent's rectangle, in reference pixels
// of its canvas. The anchors pin the object's corners to fractions of the parent
// (equal anchors pin a point: a corner, an edge's middle, the centre; spread anchors
// stretch with the parent), so a layout made for one window fits every other:
//
//   anchor box    = parent.min + anchorMin * parent.size .. parent.min + anchorMax * parent.size
//   size          = anchor box size + sizeDelta
//   pivot point   = anchor box min + anchor box size * pivot + anchoredPosition
//   rect          = the rectangle of that size whose `pivot` fraction sits on the pivot point
//
// The parent is the nearest ancestor with a UIRect; a root Canvas stands for the whole
// screen. Objects between without a UIRect are skipped; the Transform's own position
// plays no part.

#include "platform/engine/Object.h"
#include "platform/ui/PixelRect.h"
#include "platform/ui/Vec2Field.h"

namespace hollow {

class Canvas;

class UIRect : public Component {
  HOLLOW_COMPONENT(UIRect, Component)

 public:
  Vec2 anchorMin{0.5f, 0.5f};  // fractions of the parent, 0..1
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};       // fraction of this rect that sits on the pivot point
  Vec2 anchoredPosition{0, 0};  // reference pixels
  Vec2 sizeDelta{100, 100};     // reference pixels added to the anchor box

  /// The rectangle in pixels on a `screenW` x `screenH` window (from the bottom-left, y up).
  /// Under a root Canvas it scales with that canvas; without one it measures against the whole
  /// screen at one pixel per reference pixel. The object on a root Canvas covers the screen.
  PixelRect ScreenRect(int screenW, int screenH) const;
  /// Screen pixels per reference pixel of this object's root canvas; 1 without one.
  float CanvasScale(int screenW, int screenH) const;
  /// The root Canvas above (or on) this object; nullptr when there is none.
  Canvas* rootCanvas() const;

  /// This rect inside a parent rectangle `parent` (pixels) at `scale` pixels per reference pixel.
  PixelRect Place(const PixelRect& parent, float scale) const;

  /// Pins the anchors and the pivot to one fraction of the parent.
  void SetAnchor(Vec2 anchor) { anchorMin = anchorMax = pivot = anchor; }
};

}  // namespace hollow

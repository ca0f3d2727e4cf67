#pragma once
// A rectangle on the screen in pixels, measured like Input's positions: from the
// bottom-left corner, y up.

#include <algorithm>

#include "platform/engine/Math.h"

namespace hollow {

struct PixelRect {
  float x = 0, y = 0;           // bottom-left corner
  float width = 0, height = 0;  // never negative

  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  /// Left and bottom edges inside, right and top edges outside, so neighbours never share a point.
  bool Contains(Vec2 p) const { return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax(); }
  bool empty() const { return width <= 0 || height <= 0; }
  /// The overlap of both; an empty rectangle when they do not overlap.
  PixelRect Intersect(const PixelRect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  bool operator==(const PixelRect&) const = default;
};

}  // namespace hollow

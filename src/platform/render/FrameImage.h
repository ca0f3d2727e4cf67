#pragma once
// A drawn frame read back from the graphics card: RGBA bytes, top row first.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Color.h"

namespace hollow {

struct FrameImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first

  bool empty() const { return rgba.empty(); }
  /// The pixel at column x, row y counted from the top; black outside the picture.
  Color At(int x, int y) const;
  /// The mean colour of a rectangle in 0..1 fractions of the picture (x0 < x1, y0 < y1, y from
  /// the top), at least one pixel.
  Color Mean(float x0, float y0, float x1, float y1) const;
  /// Writes a PNG; false with `error` naming the file and the cause.
  bool WritePng(const std::string& path, std::string* error) const;
};

}  // namespace hollow

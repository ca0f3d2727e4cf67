/*
 * Reads colours out of a drawn RGBA picture and saves it as a PNG. Mean gathers its pixels through
 * At, so both share one pixel layout and both answer black for an empty picture.
 */
#include "platform/render/FrameImage.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace hollow {

Color FrameImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height || empty()) return Color::Black();
  const uint8_t* p =
      rgba.data() +
      (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

Color FrameImage::Mean(float x0, float y0, float x1, float y1) const {
  int ax = std::clamp(static_cast<int>(x0 * static_cast<float>(width)), 0, std::max(width - 1, 0));
  int ay =
      std::clamp(static_cast<int>(y0 * static_cast<float>(height)), 0, std::max(height - 1, 0));
  // The end is exclusive and at least one past the start, so a thin rectangle still covers a
  // pixel: at width 100, x0 = x1 = 0.5 gives ax 50 and bx 51. As ax stops at width - 1, the lower
  // bound never passes the upper, which std::clamp requires.
  int bx = std::clamp(static_cast<int>(x1 * static_cast<float>(width)), ax + 1, std::max(width, 1));
  int by =
      std::clamp(static_cast<int>(y1 * static_cast<float>(height)), ay + 1, std::max(height, 1));
  double sum[4] = {0, 0, 0, 0};
  int n = 0;
  for (int y = ay; y < by; ++y)
    for (int x = ax; x < bx; ++x) {
      Color c = At(x, y);
      sum[0] += c.r;
      sum[1] += c.g;
      sum[2] += c.b;
      sum[3] += c.a;
      ++n;
    }
  if (n == 0) return Color::Black();
  return {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
          static_cast<float>(sum[2] / n), static_cast<float>(sum[3] / n)};
}

bool FrameImage::WritePng(const std::string& path, std::string* error) const {
  if (empty()) {
    if (error) *error = path + ": no frame has been drawn yet";
    return false;
  }
  // Cleared first so that a code left by an earlier call is not reported as the cause.
  errno = 0;
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    if (error)
      *error = path + ": cannot be written" +
               (errno ? std::string(" (") + std::strerror(errno) + ")" : "");
    return false;
  }
  return true;
}

}  // namespace hollow

#pragma once
// The screen of one World: its size in pixels, whether it fills the display, and the
// sizes the display offers. Game code asks for a change here; the renderer carries
// it out on its window at the next frame it draws and reports what it got. Without
// a window a request simply becomes the current state.

#include <vector>

namespace hollow {

class World;

struct Resolution {
  int width = 0;        // pixels
  int height = 0;       // pixels
  int refreshRate = 0;  // Hz; 0 when unknown
  bool operator==(const Resolution&) const = default;
};

class Screen {
 public:
  /// The screen of `world`, made on first use as a 1280 x 720 window.
  static Screen& Of(World& world);

  int width() const { return width_; }
  int height() const { return height_; }
  bool fullScreen() const { return fullScreen_; }
  /// The display's sizes, smallest first; valid until the next report.
  const std::vector<Resolution>& resolutions() const { return resolutions_; }

  /// Asks for a window of width x height pixels (each at least 1), full screen or not.
  void SetResolution(int width, int height, bool fullScreen);
  void setFullScreen(bool fullScreen) { SetResolution(width_, height_, fullScreen); }

  /// The window side: takes the request made since the last call, if any.
  bool TakeRequest(Resolution& size, bool& fullScreen);
  /// The window side: what the window now is and what the display offers.
  void Report(int width, int height, bool fullScreen, std::vector<Resolution> resolutions);

 private:
  int width_ = 1280;
  int height_ = 720;
  bool fullScreen_ = false;
  std::vector<Resolution> resolutions_{{1280, 720, 0}};
  bool pending_ = false;
  Resolution requested_;
  bool requestedFullScreen_ = false;
};

}  // namespace hollow

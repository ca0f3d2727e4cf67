/*
 * Holds two copies of the screen state: SetResolution writes both the current and the requested
 * one, TakeRequest hands the request over once, and Report replaces only the current one.
 */
#include "platform/render/Screen.h"

#include <algorithm>

#include "platform/engine/World.h"

namespace hollow {

Screen& Screen::Of(World& world) {
  return world.state<Screen>();
}

void Screen::SetResolution(int width, int height, bool fullScreen) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  fullScreen_ = fullScreen;
  // Kept apart from width_ and height_, so a Report before TakeRequest leaves the request intact.
  requested_ = {width_, height_, 0};
  requestedFullScreen_ = fullScreen;
  pending_ = true;
}

bool Screen::TakeRequest(Resolution& size, bool& fullScreen) {
  if (!pending_) return false;
  pending_ = false;
  size = requested_;
  fullScreen = requestedFullScreen_;
  return true;
}

void Screen::Report(int width, int height, bool fullScreen, std::vector<Resolution> resolutions) {
  width_ = width;
  height_ = height;
  fullScreen_ = fullScreen;
  // An empty list keeps the sizes already known.
  if (!resolutions.empty()) resolutions_ = std::move(resolutions);
}

}  // namespace hollow

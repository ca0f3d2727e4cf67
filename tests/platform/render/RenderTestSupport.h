#pragma once
// Shared pieces of the drawing tests: one hidden window per test program, and a small
// scene of coloured boxes on a floor.

#include <gtest/gtest.h>

#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace hollow::test {

/// The program's hidden 320 x 240 window; nullptr when no display can be had (`why` says so).
Window* SharedWindow(std::string* why);

/// Skips the test when there is no window.
#define HOLLOW_NEED_WINDOW(window)                             \
  std::string whyNoWindow;                                     \
  Window* window = ::hollow::test::SharedWindow(&whyNoWindow); \
  if (!window) GTEST_SKIP() << whyNoWindow

/// Adds a box renderer at `position` with `scale`, colour `color`.
MeshRenderer* AddBox(World& world, const std::string& name, Vec3 position, Vec3 scale, Color color,
                     bool isStatic = false);

/// A camera at (0, 1.5, -6) looking at the origin, a steady white point light above and in
/// front, a grey floor, a red box left of centre and a blue box right of centre.
struct BoxScene {
  explicit BoxScene(World& world);
  Camera* camera;
  Light* light;
  MeshRenderer* floor;
  MeshRenderer* red;
  MeshRenderer* blue;
};

/// A content folder of its own for a test: scenes.json, meshes/ and textures/, removed after.
class ContentFolder {
 public:
  ContentFolder();
  ~ContentFolder();
  ContentFolder(const ContentFolder&) = delete;
  ContentFolder& operator=(const ContentFolder&) = delete;
  const std::string& root() const { return root_; }
  /// Writes textures/`name`: an 8 x 8 PNG, its top half green and its bottom half red.
  void WriteHalvesPng(const std::string& name) const;

 private:
  std::string root_;
};

/// True when `c` is clearly red: red well above green and blue.
bool LooksRed(const Color& c);
bool LooksBlue(const Color& c);

}  // namespace hollow::test

// The death screen as drawn: the monster's face over the jumpscare's red, then the line.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "RenderTestSupport.h"
#include "platform/engine/SceneManager.h"
#include "platform/render/FrameImage.h"
#include "platform/ui/Image.h"
#include "platform/ui/UISystem.h"
#include "ui/DeathScreen.h"
#include "ui/UIevent.h"

namespace hollow {
namespace {

float Light(const Color& c) {
  return (c.r + c.g + c.b) / 3;
}

float Distance(const Color& a, const Color& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Frames of a fiftieth: a longer step counts as a third of a second at most.
void RunFor(World& world, float seconds) {
  for (float t = 0; t < seconds; t += 0.02f) world.Step(0.02f);
}

TEST(DeathScreenDrawn, ShowsTheMonstersFaceAndThenTheLine) {
  HOLLOW_NEED_WINDOW(window);
  World world(WorldOptions{"death", HOLLOW_CONTENT_DIR, ""});
  World::Scope scope(&world);
  auto& renderer = world.AddSystem<Renderer>(world, *window);
  ASSERT_TRUE(world.scenes().LoadScene("House"));
  world.Step(0.02f);
  world.Step(0.02f);
  ASSERT_TRUE(UIevent::instance && DeathScreen::instance);
  UIevent::instance->OpenJumpscare(0);
  DeathScreen::instance->Show(1);
  RunFor(world, DeathScreen::kShakeSeconds + 0.05f);  // the face at rest again
  FrameImage f = renderer.CaptureFrame();
  ASSERT_FALSE(f.empty());

  // Where the face lies on this window, top row first as the frame counts.
  PixelRect r = UISystem::ScreenRectOf(*DeathScreen::instance->face);
  const int x0 = int(r.x) + 2, x1 = int(r.xMax()) - 2;
  const int y0 = f.height - int(r.yMax()) + 2, y1 = f.height - int(r.y) - 2;
  ASSERT_GT(x1 - x0, 40);
  ASSERT_GT(y1 - y0, 40);
  // The jumpscare's own red, in a corner the face leaves free.
  const Color panel = f.At(2, 2);
  float darkest = 1, lightest = 0;
  int unlikePanel = 0, pixels = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++pixels) {
      Color c = f.At(x, y);
      darkest = std::min(darkest, Light(c));
      lightest = std::max(lightest, Light(c));
      unlikePanel += Distance(c, panel) > 0.1f;
    }
  EXPECT_GT(lightest - darkest, 0.5f) << "the eyes glow out of a black head";
  EXPECT_GT(unlikePanel, pixels / 3) << "the face is not the panel's red";
  // The glowing eyes: pale yellow, in the upper half of the face.
  int eyes = 0;
  for (int y = y0; y < (y0 + y1) / 2; ++y)
    for (int x = x0; x < x1; ++x) {
      Color c = f.At(x, y);
      eyes += c.r > 0.6f && c.g > 0.5f && c.b < c.g;
    }
  EXPECT_GT(eyes, 10);

  // The line comes after the face, in the strip at the bottom of the screen.
  auto lightInStrip = [&](const FrameImage& frame) {
    int n = 0;
    for (int y = frame.height * 9 / 10; y < frame.height; ++y)
      for (int x = frame.width / 4; x < frame.width * 3 / 4; ++x) n += Light(frame.At(x, y)) > 0.6f;
    return n;
  };
  const int before = lightInStrip(f);
  RunFor(world, DeathScreen::kCaughtLineDelay - DeathScreen::kShakeSeconds);
  EXPECT_GT(lightInStrip(renderer.CaptureFrame()), before + 10);
}

}  // namespace
}  // namespace hollow

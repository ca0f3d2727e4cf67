/*
 * Draws controls into a window and judges them by the pixels that come back. SetUp borrows the
 * shared window, builds a world with one canvas and adds a Renderer to it; a test then places
 * controls with Add, calls Frame to step the world and capture the picture, and probes it with At
 * or Count. These two count rows from the bottom, as the UI does, so the numbers in a probe can be
 * compared directly with the rects the test made.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"

namespace hollow {
namespace {

using test::LooksRed;

// A World with a canvas laid out for the test window's own size, so reference pixels are
// screen pixels, and no camera: the controls draw over black.
class UIPainterTest : public ::testing::Test {
 protected:
  // GTEST_SKIP leaves SetUp and keeps the test body from running, so nobody touches the null
  // world_ and renderer_ when there is no window.
  void SetUp() override {
    window_ = test::SharedWindow(&why_);
    if (!window_) GTEST_SKIP() << why_;
    world_ = std::make_unique<World>(WorldOptions{"ui", content_.root(), ""});
    canvas_ = world_->CreateObject("Canvas");
    canvas_->AddComponent<Canvas>()->referenceResolution = {static_cast<float>(window_->width()),
                                                            static_cast<float>(window_->height())};
    renderer_ = &world_->AddSystem<Renderer>(*world_, *window_);
  }
  // An object whose rect has its bottom-left corner at (x, y) pixels, size w x h.
  Object* Add(const std::string& name, float x, float y, float w, float h) {
    Object* o = world_->CreateObject(name, canvas_->transform());
    auto* r = o->AddComponent<UIRect>();
    // With the anchor in the canvas's bottom-left corner, anchoredPosition is the position of the
    // rect's own corner.
    r->SetAnchor({0, 0});
    r->anchoredPosition = {x, y};
    r->sizeDelta = {w, h};
    return o;
  }
  FrameImage Frame() {
    // The step comes first so that a change made since the last capture, such as SetActive(false),
    // is in the next picture.
    world_->Step(1.0f / 60);
    return renderer_->CaptureFrame();
  }
  // The pixel at (x, y) counted like the UI: from the bottom-left.
  static Color At(const FrameImage& f, int x, int y) { return f.At(x, f.height - 1 - y); }
  // How many pixels of a rect (from the bottom-left) pass `test`.
  template <class F>
  static int Count(const FrameImage& f, int x0, int y0, int x1, int y1, F test) {
    // x1 and y1 are exclusive: 0 to 120 looks at columns 0 through 119.
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += test(At(f, x, y)) ? 1 : 0;
    return n;
  }

  // Members are destroyed in reverse order, so the world goes before the folder whose root it was
  // given.
  test::ContentFolder content_;
  std::string why_;
  Window* window_ = nullptr;
  std::unique_ptr<World> world_;
  Object* canvas_ = nullptr;
  Renderer* renderer_ = nullptr;
};

TEST_F(UIPainterTest, ImagesFillTintAndShowTheirPictures) {
  content_.WriteHalvesPng("halves.png");
  auto* bar = Add("Bar", 20, 140, 120, 60)->AddComponent<Image>();
  bar->color = Color::Red();
  bar->fillAmount = 0.5f;
  auto* picture = Add("Picture", 180, 140, 100, 60)->AddComponent<Image>();
  picture->sprite = "halves.png";
  FrameImage f = Frame();
  // The bar spans x 20 to 140, so half of it ends at 80. The probes at 78 and 82 sit just either
  // side of that edge.
  EXPECT_TRUE(LooksRed(At(f, 40, 170)));
  EXPECT_TRUE(LooksRed(At(f, 78, 170)));
  EXPECT_EQ(At(f, 82, 170), Color::Black()) << "half filled ends half way";
  EXPECT_EQ(At(f, 10, 170), Color::Black());
  // The picture covers y 140 to 200. Green near the top and red near the bottom shows that it is
  // not drawn upside down.
  Color top = At(f, 230, 190), bottom = At(f, 230, 150);
  EXPECT_GT(top.g, 0.9f);
  EXPECT_LT(top.r, 0.1f);
  EXPECT_GT(bottom.r, 0.9f);
  EXPECT_LT(bottom.g, 0.1f);

  bar->object()->SetActive(false);
  EXPECT_EQ(At(Frame(), 40, 170), Color::Black());
}

TEST_F(UIPainterTest, RichTextShowsItsTaggedColours) {
  auto* label = Add("Label", 0, 90, 320, 60)->AddComponent<Text>();
  label->text = "<color=#00ff00>MMMM</color>MMMM";
  label->fontSize = 40;
  label->alignment = TextAnchor::MiddleLeft;
  FrameImage f = Frame();
  auto green = [](Color c) { return c.g > 0.6f && c.r < 0.3f && c.b < 0.3f; };
  auto white = [](Color c) { return c.r > 0.6f && c.g > 0.6f && c.b > 0.6f; };
  int half = 4 * 30;  // four wide letters
  EXPECT_GT(Count(f, 0, 90, half, 150, green), 100);
  EXPECT_EQ(Count(f, 0, 90, half, 150, white), 0);
  // The white region starts 20 pixels late because the letters are not exactly 30 wide; a green
  // letter may run a little past x 120.
  EXPECT_GT(Count(f, half + 20, 90, 320, 150, white), 100);
  EXPECT_EQ(Count(f, half + 20, 90, 320, 150, green), 0);
  EXPECT_EQ(Count(f, 0, 0, 320, 80, [](Color c) { return c.r + c.g + c.b > 0; }), 0)
      << "nothing drawn outside the label";
}

TEST_F(UIPainterTest, ControlsWithoutPicturesDrawTheirOwnLooks) {
  auto* toggle = Add("Toggle", 10, 190, 40, 40)->AddComponent<Toggle>();
  auto* slider = Add("Slider", 70, 200, 200, 20)->AddComponent<Slider>();
  slider->SetValue(0.75f);
  Add("Go", 10, 130, 100, 40)->AddComponent<Button>();
  auto* disabled = Add("Stop", 130, 130, 100, 40)->AddComponent<Button>();
  disabled->interactable = false;
  auto* choice = Add("Choice", 10, 80, 200, 30)->AddComponent<Dropdown>();
  choice->options = {"Low", "High"};

  FrameImage off = Frame();
  toggle->SetIsOn(true);
  choice->Show();
  FrameImage on = Frame();

  EXPECT_FALSE(LooksRed(At(off, 30, 210)));
  EXPECT_TRUE(LooksRed(At(on, 30, 210))) << "an on toggle shows its mark";
  // The slider spans x 70 to 270, so 0.75 ends at 220: the probe at 210 lies in the fill and the
  // one at 250 beyond it.
  EXPECT_TRUE(LooksRed(At(on, 70 + 140, 210))) << "the slider fills up to its value";
  EXPECT_FALSE(LooksRed(At(on, 70 + 180, 210)));
  // Both probes sit 10 pixels in from the left and bottom of their button, so like is compared
  // with like.
  Color face = At(on, 20, 140), dim = At(on, 140, 140);
  EXPECT_GT(face.r, 0.1f);
  EXPECT_LT(dim.r, face.r) << "a control that is not interactable is dimmed";
  // The open list lays its rows out next to the control.
  int changed = 0;
  // Rows 80 to 109 are the control's own rect and do not count, whatever its face does when the
  // list opens.
  for (int y = 0; y < 240; ++y)
    for (int x = 10; x < 210; ++x)
      if (!(y >= 80 && y < 110) && At(on, x, y) != At(off, x, y)) ++changed;
  EXPECT_GT(changed, 1000) << "the drop-down's rows";
  choice->Hide();
  FrameImage closed = Frame();
  int left = 0;
  // Starts at x 60 because the toggle, which ends at x 50, is still on here and differs from the
  // first frame.
  for (int y = 0; y < 240; ++y)
    for (int x = 60; x < 320; ++x) left += closed.At(x, y) != off.At(x, y) ? 1 : 0;
  EXPECT_EQ(left, 0) << "a closed list leaves nothing behind";
}

}  // namespace
}  // namespace hollow

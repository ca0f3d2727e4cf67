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
#include "platform/ui/VerticalLayoutGroup.h"

namespace hollow {
namespace {

using test::LooksRed;

// A World with a canvas laid out for the test window's own size, so reference pixels are
// screen pixels, and no camera: the controls draw over black.
class UIPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = test::SharedWindow(&why_);
    if (!window_) GTEST_SKIP() << why_;
    world_ = std::make_unique<World>(WorldOptions{"ui", ContentRoot(), ""});
    canvas_ = world_->CreateObject("Canvas");
    canvas_->AddComponent<Canvas>()->referenceResolution = {static_cast<float>(window_->width()),
                                                            static_cast<float>(window_->height())};
    renderer_ = &world_->AddSystem<Renderer>(*world_, *window_);
  }
  // An object whose rect has its bottom-left corner at (x, y) pixels, size w x h.
  Object* Add(const std::string& name, float x, float y, float w, float h) {
    Object* o = world_->CreateObject(name, canvas_->transform());
    auto* r = o->AddComponent<UIRect>();
    r->SetAnchor({0, 0});
    r->anchoredPosition = {x, y};
    r->sizeDelta = {w, h};
    return o;
  }
  virtual std::string ContentRoot() const { return content_.root(); }
  FrameImage Frame() {
    world_->Step(1.0f / 60);
    return renderer_->CaptureFrame();
  }
  // The pixel at (x, y) counted like the UI: from the bottom-left.
  static Color At(const FrameImage& f, int x, int y) { return f.At(x, f.height - 1 - y); }
  // How many pixels of a rect (from the bottom-left) pass `test`.
  template <class F>
  static int Count(const FrameImage& f, int x0, int y0, int x1, int y1, F test) {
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

// The game's own row templates, made at run time into a column as the chat and the player
// list make them.
class ListTemplatesTest : public UIPainterTest {
 protected:
  std::string ContentRoot() const override { return HOLLOW_CONTENT_DIR; }

  // A column over the whole window, rows stacked from its top.
  Object* Column(float spacing) {
    Object* column = Add("Column", 0, 0, static_cast<float>(window_->width()),
                         static_cast<float>(window_->height()));
    column->AddComponent<VerticalLayoutGroup>()->spacing = spacing;
    return column;
  }
  Object* Row(const std::string& templateName, Object* column) {
    Object* row = world_->Instantiate(templateName, Vec3(0), math::Identity(), column->transform());
    EXPECT_TRUE(row) << templateName;
    return row;
  }
  static Text* TextOf(Object* row, const std::string& child) {
    Transform* t = row->transform()->Find(child);
    return t ? t->object()->GetComponent<Text>() : nullptr;
  }
  // Light pixels of a label's ink inside `r` (pixels from the bottom-left).
  static int Ink(const FrameImage& f, const PixelRect& r) {
    return Count(f, static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.xMax()),
                 static_cast<int>(r.yMax()),
                 [](Color c) { return c.r > 0.5f && c.g > 0.5f && c.b > 0.5f; });
  }
  static PixelRect RectOf(Object* o) { return UISystem::ScreenRectOf(*o->GetComponent<UIRect>()); }
};

TEST_F(ListTemplatesTest, AChatCardShowsItsLineInsideTheCardBesideTheSender) {
  Object* column = Column(6);
  Object* card = Row("UI/ChatCard", column);
  ASSERT_TRUE(card);
  TextOf(card, "Sender")->SetText("[Bob]");
  TextOf(card, "Line")->SetText("MMM");
  FrameImage f = Frame();
  PixelRect cardRect = RectOf(card);
  ASSERT_FALSE(cardRect.empty());
  PixelRect line = RectOf(TextOf(card, "Line")->object());
  PixelRect sender = RectOf(TextOf(card, "Sender")->object());
  EXPECT_GE(line.x, sender.xMax()) << "the line starts after the sender's column";
  EXPECT_TRUE(cardRect.Intersect(line) == line) << "the line lies inside its card";
  EXPECT_GT(Ink(f, line), 40) << "the line's glyphs are drawn";
  EXPECT_EQ(Ink(f, {0, 0, static_cast<float>(f.width), cardRect.y}), 0) << "nothing below the card";
}

TEST_F(ListTemplatesTest, ThePlayerListShowsOneRowPerPlayer) {
  Object* column = Column(8);
  const char* names[] = {"<color=red>[OWNER] </color>Ayla", "<color=green>[PLAYER] </color>Bob",
                         "<color=green>[PLAYER] </color>Cem"};
  std::vector<Object*> rows;
  for (const char* name : names) {
    rows.push_back(Row("UI/TabRow", column));
    ASSERT_TRUE(rows.back());
    rows.back()->GetComponentInChildren<Text>()->SetText(name);
  }
  FrameImage f = Frame();
  float below = static_cast<float>(f.height);
  for (Object* row : rows) {
    PixelRect r = RectOf(row);
    SCOPED_TRACE(row->GetComponentInChildren<Text>()->text);
    EXPECT_NEAR(r.width, f.width, 0.5f) << "a row spans the list";
    EXPECT_LE(r.yMax(), below) << "each row under the one before";
    below = r.y;
    EXPECT_GT(Ink(f, r), 40) << "the row's name is drawn";
  }
  EXPECT_EQ(Ink(f, {0, 0, static_cast<float>(f.width), below}), 0) << "no row past the last";
}

// A character's name tag as the Player template has it: a world-space canvas over the head.
class NameTagTest : public UIPainterTest {
 protected:
  void SetUp() override {
    UIPainterTest::SetUp();
    if (!window_) return;
    Object* eye = world_->CreateObject("Eye");
    eye->transform()->setPosition({0, 1.6f, -2.5f});  // looking along +Z
    camera_ = eye->AddComponent<Camera>();
    test::AddBox(*world_, "Body", {0, 1, 0}, {0.6f, 2, 0.6f}, Color::Red());  // head top at 2
    Object* lamp = world_->CreateObject("Lamp");
    lamp->transform()->setPosition({0, 3, -2});
    auto* light = lamp->AddComponent<Light>();
    light->intensity = 3;
    light->range = 20;
    light->flicker = 0;
    tag_ = world_->CreateObject("NameTag");
    tag_->transform()->setPosition({0, 2.25f, 0});
    tag_->transform()->setLocalScale(Vec3(0.006f));
    tag_->AddComponent<UIRect>()->sizeDelta = {400, 50};
    tag_->AddComponent<Canvas>()->worldSpace = true;
    auto* text = tag_->AddComponent<Text>();
    text->text = "Bob";
    text->fontSize = 28;
  }
  static bool Ink(Color c) { return c.r > 0.5f && c.g > 0.5f && c.b > 0.5f; }
  Camera* camera_ = nullptr;
  Object* tag_ = nullptr;
};

TEST_F(NameTagTest, ShowsAboveTheHeadFacingTheCameraAndNotBehindIt) {
  // Where the head's top and the tag fall on the screen (60 degrees of view, 2.5 m away).
  const float perMetre = static_cast<float>(window_->height()) / (2 * 2.5f * std::tan(0.5236f));
  const int mid = window_->height() / 2, cx = window_->width() / 2;
  const int headTop = mid + static_cast<int>((2.0f - 1.6f) * perMetre);
  const int tagY = mid + static_cast<int>((2.25f - 1.6f) * perMetre);

  FrameImage f = Frame();
  EXPECT_TRUE(LooksRed(At(f, cx, headTop - 10))) << "the body is drawn";
  EXPECT_GT(Count(f, cx - 40, tagY - 12, cx + 40, tagY + 12, Ink), 20) << "the name is drawn";
  EXPECT_EQ(Count(f, 0, 0, f.width, headTop, Ink), 0) << "all of it above the head";
  EXPECT_EQ(Count(f, 0, 0, f.width, f.height, Ink),
            Count(f, cx - 40, tagY - 12, cx + 40, tagY + 12, Ink))
      << "and nowhere else";

  // Turned away from the camera it reads the same: a tag always faces the view.
  tag_->transform()->setRotation(math::Euler({0, 180, 0}));
  EXPECT_GT(Count(Frame(), cx - 40, tagY - 12, cx + 40, tagY + 12, Ink), 20);

  // A screen canvas never takes it: it is not on the screen, nor does it catch the pointer.
  EXPECT_EQ(UISystem::Of(*world_).Raycast({static_cast<float>(cx), static_cast<float>(tagY)}),
            nullptr);

  // Behind the camera, or on a layer the camera does not draw, it is not drawn.
  camera_->transform()->setRotation(math::Euler({0, 180, 0}));
  EXPECT_EQ(Count(Frame(), 0, 0, window_->width(), window_->height(), Ink), 0);
  camera_->transform()->setRotation(math::Identity());
  camera_->cullingMask = ~(1 << 5);
  tag_->setLayer(5);
  EXPECT_EQ(Count(Frame(), 0, 0, window_->width(), window_->height(), Ink), 0);
}

}  // namespace
}  // namespace hollow

/*
 * Checks how UI rectangles turn into screen pixels at several window sizes. Tests build a small
 * object tree, set anchors, pivots, offsets and sizes in reference pixels, then ask a rect for its
 * screen rectangle and compare that with hand-worked numbers. The canvas scale links the two
 * units, so expected pixels are reference values times that scale, added to the parent's edges.
 * Coordinates start at the bottom left with y pointing up, which makes yMax the top edge. The
 * column test calls Arrange before it reads any rectangle, since that call places the children.
 */
#include <gtest/gtest.h>

#include "platform/engine/SceneParser.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace hollow {
namespace {

// Compares field by field, so a failure names the edge or size that is off. The tolerance absorbs
// float rounding from the canvas scale.
void ExpectRect(const PixelRect& got, const PixelRect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3);
  EXPECT_NEAR(got.y, want.y, 1e-3);
  EXPECT_NEAR(got.width, want.width, 1e-3);
  EXPECT_NEAR(got.height, want.height, 1e-3);
}

struct Window {
  const char* name;
  int w, h;
};

// The shapes differ as well as the sizes, so the width and height ratios disagree in some rows and
// a layout that follows just one of them shows up.
const Window kWindows[] = {
    {"16:9", 1280, 720},    {"16:9 large", 3840, 2160},           {"4:3", 1024, 768},
    {"19.5:9", 2532, 1170}, {"19.5:9 portrait-held", 2340, 1080},
};

// A control pinned to a corner or an edge: where it sits and how far from its edges.
struct Placement {
  const char* name;
  Vec2 anchor;  // also the pivot
  Vec2 offset;  // reference pixels, pointing inward
  Vec2 size;
};

// Each row must point its offset inward: positive from an edge at 0, negative from an edge at 1.
// On an axis anchored at 0.5 the offset must stay 0, because the test expects the control's centre
// exactly at the middle of the window there.
const Placement kHud[] = {
    {"joystick bottom-left", {0, 0}, {80, 80}, {360, 360}},
    {"run button bottom-right", {1, 0}, {-80, 80}, {200, 200}},
    {"pause top-right", {1, 1}, {-40, -40}, {120, 120}},
    {"chat top-left", {0, 1}, {40, -40}, {600, 400}},
    {"day label top edge", {0.5f, 1}, {0, -30}, {500, 80}},
    {"interact button right edge", {1, 0.5f}, {-60, 0}, {220, 220}},
    {"drop button bottom edge", {0.5f, 0}, {0, 40}, {160, 160}},
};

TEST(LayoutTest, CornerAndEdgeAnchoredControlsStayOnScreenAndKeepTheirMargins) {
  for (const Window& win : kWindows) {
    for (const Placement& p : kHud) {
      SCOPED_TRACE(std::string(win.name) + ", " + p.name);
      // A new harness for each pair keeps earlier controls and window sizes out of the
      // measurement.
      UiHarness h(win.w, win.h);
      auto* r = h.world.CreateObject(p.name, h.canvas->transform())->AddComponent<UIRect>();
      r->SetAnchor(p.anchor);
      r->anchoredPosition = p.offset;
      r->sizeDelta = p.size;
      PixelRect px = r->ScreenRect(win.w, win.h);
      // At 1280 x 720 the scale is 2/3, so the joystick's 80 margin becomes 53.33 pixels and its
      // 360 size becomes 240.
      float s = h.canvas->GetComponent<Canvas>()->ScaleFactor(win.w, win.h);

      EXPECT_GE(px.x, 0);
      EXPECT_GE(px.y, 0);
      EXPECT_LE(px.xMax(), win.w + 1e-3);
      EXPECT_LE(px.yMax(), win.h + 1e-3);
      EXPECT_NEAR(px.width, p.size.x * s, 1e-3);
      EXPECT_NEAR(px.height, p.size.y * s, 1e-3);
      // The margin to each edge it is pinned to scales with the canvas, nothing else.
      if (p.anchor.x == 0) {
        EXPECT_NEAR(px.x, p.offset.x * s, 1e-2);
      }
      if (p.anchor.x == 1) {
        EXPECT_NEAR(win.w - px.xMax(), -p.offset.x * s, 1e-2);
      }
      if (p.anchor.y == 0) {
        EXPECT_NEAR(px.y, p.offset.y * s, 1e-2);
      }
      if (p.anchor.y == 1) {
        EXPECT_NEAR(win.h - px.yMax(), -p.offset.y * s, 1e-2);
      }
      if (p.anchor.x == 0.5f) {
        EXPECT_NEAR(px.center().x, win.w / 2.0f, 1e-2);
      }
      if (p.anchor.y == 0.5f) {
        EXPECT_NEAR(px.center().y, win.h / 2.0f, 1e-2);
      }
    }
  }
}

// The blend is geometric: the width ratio to the power (1 - match) times the height ratio to the
// power match. For 3840 x 1080 the ratios are 2 and 1, giving 2 at match 0, 1 at match 1 and the
// square root of 2 at 0.5. The 2560 x 1080 row with match 7 still gives 1, the pure height ratio,
// so a factor above 1 counts as 1.
TEST(LayoutTest, CanvasScaleBlendsWidthAndHeightByTheMatchFactor) {
  struct Case {
    int w, h;
    float match, scale;
  };
  const Case cases[] = {
      {1920, 1080, 0.5f, 1}, {960, 540, 0.5f, 0.5f}, {3840, 1080, 0.5f, 1.41421f},
      {3840, 1080, 0, 2},    {3840, 1080, 1, 1},     {1024, 768, 0.5f, 0.61584f},
      {1920, 1080, -3, 1},   {2560, 1080, 7, 1},
  };
  World world;
  Canvas* canvas = world.CreateObject("Canvas")->AddComponent<Canvas>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " +
                 std::to_string(c.match));
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->ScaleFactor(c.w, c.h), c.scale, 1e-4);
  }
  // A zero in the reference or in the window leaves no usable ratio, and the scale falls back to
  // 1.
  canvas->referenceResolution = {0, 1080};
  EXPECT_EQ(canvas->ScaleFactor(1920, 1080), 1);
  canvas->referenceResolution = {1920, 1080};
  EXPECT_EQ(canvas->ScaleFactor(0, 1080), 1);
}

TEST(LayoutTest, NestedRectsStretchWithTheirParentsThroughPlainObjects) {
  UiHarness h(1280, 720);  // two thirds of the reference
  auto* panel = h.world.CreateObject("Panel", h.canvas->transform())->AddComponent<UIRect>();
  panel->anchorMin = {0, 0};
  panel->anchorMax = {1, 1};
  // With stretched anchors sizeDelta is added to the parent's size: (1920 - 120) x 2/3 = 1200
  // pixels wide, with 60 x 2/3 = 40 on each side.
  panel->sizeDelta = {-120, -120};  // 60 reference pixels of margin all round
  Object* group = h.world.CreateObject("Group", panel->transform());  // no rect: skipped
  auto* bar = h.world.CreateObject("Bar", group->transform())->AddComponent<UIRect>();
  bar->anchorMin = {0, 1};
  bar->anchorMax = {1, 1};
  // The pivot on the top edge makes the offset count from the panel's top, at 40 + 640 = 680
  // pixels. The offset of -15 lowers the bar by 10 pixels, and its height of 90 becomes 60.
  bar->pivot = {0.5f, 1};
  bar->sizeDelta = {0, 90};
  bar->anchoredPosition = {0, -15};

  ExpectRect(panel->ScreenRect(1280, 720), {40, 40, 1200, 640});
  PixelRect b = bar->ScreenRect(1280, 720);
  EXPECT_NEAR(b.x, 40, 1e-3);
  EXPECT_NEAR(b.width, 1200, 1e-3);
  EXPECT_NEAR(b.yMax(), 680 - 10, 1e-3);
  EXPECT_NEAR(b.height, 60, 1e-3);

  // Outside any canvas a rect measures against the screen at one pixel per reference pixel.
  auto* loose = h.world.CreateObject("Loose")->AddComponent<UIRect>();
  loose->SetAnchor({1, 1});
  loose->sizeDelta = {100, 50};
  ExpectRect(loose->ScreenRect(800, 600), {700, 550, 100, 50});
  EXPECT_EQ(loose->CanvasScale(800, 600), 1);
}

TEST(LayoutTest, AColumnStacksFromTheTopAndKeepsEachChildsPlaceAcross) {
  UiHarness h;
  Object* column = h.Add("Column", 100, 100, 600, 500);
  auto* group = column->AddComponent<VerticalLayoutGroup>();
  group->spacing = 10;
  // A row stretched over the column, with a label stretched inside it, as chat cards and
  // player rows are made.
  auto* row = h.world.CreateObject("Row", column->transform())->AddComponent<UIRect>();
  row->anchorMin = {0, 1};
  row->anchorMax = {1, 1};
  row->sizeDelta = {0, 50};
  auto* line = h.world.CreateObject("Line", row->transform())->AddComponent<UIRect>();
  line->anchorMin = {0, 0};
  line->anchorMax = {1, 1};
  line->sizeDelta = {-200, 0};
  auto* fixed = h.world.CreateObject("Fixed", column->transform())->AddComponent<UIRect>();
  // Its default anchor keeps it centred across the column: 100 + (600 - 200) / 2 = 300.
  fixed->sizeDelta = {200, 80};
  auto* hidden = h.world.CreateObject("Hidden", column->transform())->AddComponent<UIRect>();
  // An inactive child takes neither height nor spacing. Fixed ends at 460, so Left's top is at
  // 450, one gap of 10 below it.
  hidden->object()->SetActive(false);
  auto* left = h.world.CreateObject("Left", column->transform())->AddComponent<UIRect>();
  left->anchorMin = left->anchorMax = left->pivot = {0, 0.5f};
  // Arrange replaces the -300 but keeps the 20, so Left lands at x 100 + 20 = 120 and y 450 - 40 =
  // 410.
  left->anchoredPosition = {20, -300};
  left->sizeDelta = {100, 40};
  group->Arrange();

  ExpectRect(row->ScreenRect(1920, 1080), {100, 550, 600, 50});
  ExpectRect(line->ScreenRect(1920, 1080), {200, 550, 400, 50});
  ExpectRect(fixed->ScreenRect(1920, 1080), {300, 460, 200, 80});
  ExpectRect(left->ScreenRect(1920, 1080), {120, 410, 100, 40});
}

TEST(LayoutTest, SceneFilesSetAnchorsAndCanvasFields) {
  std::string error;
  auto data = SceneParser::Parse(R"({"objects": [{"name": "Canvas", "components": [
      {"type": "Canvas", "fields": {"sortOrder": 3, "matchWidthOrHeight": 1}}], "children": [
      {"name": "Stick", "components": [{"type": "UIRect", "fields": {
        "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
        "anchoredPosition": [50, 60], "sizeDelta": [300, 200]}}]}]}]})",
                                 "hud.json", error);
  ASSERT_TRUE(data) << error;
  World world;
  world.Build(*data);
  EXPECT_EQ(world.Find("Canvas")->GetComponent<Canvas>()->sortOrder, 3);
  auto* r = world.Find("Canvas/Stick")->GetComponent<UIRect>();
  // The window is half the reference in both directions, so every field read from the scene is
  // halved.
  ExpectRect(r->ScreenRect(960, 540), {25, 30, 150, 100});

  // A pivot takes two numbers. Three make the whole parse fail, and the error must name the field
  // at fault.
  auto bad = SceneParser::Parse(R"({"objects": [{"name": "S", "components": [
      {"type": "UIRect", "fields": {"pivot": [0, 0, 1]}}]}]})",
                                "hud.json", error);
  EXPECT_FALSE(bad);
  EXPECT_NE(error.find("pivot"), std::string::npos) << error;
}

}  // namespace
}  // namespace hollow

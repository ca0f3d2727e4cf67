/*
 * Drives mouse and touch input through the UI and checks which object receives it and which events
 * or clicks follow. A test places controls in a harness, attaches listeners that record into local
 * variables, then feeds input and runs frames. Raycasts pick the topmost target under a point, and
 * the event tests build on that choice: a press belongs to the control it began on, tracked
 * separately for each pointer. Input pushed by hand or through Touch needs a call to Frame before
 * its effects are checked, while raycasts are checked straight after a change to the tree.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/SceneParser.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiHarness.h"

namespace hollow {
namespace {

// This point misses the label, which spans x 160 to 260, so it tests the button's own area.
const Vec2 kOn{150, 150};     // inside the button at (100, 100) 200 x 100
const Vec2 kOff{900, 900};    // on nothing
const Vec2 kLabel{190, 160};  // on the button's label

// One row of the click table: act plays the input on a prepared harness and button, and clicks is
// how often the button's listener must have run by the end.
struct ClickCase {
  const char* name;
  std::function<void(UiHarness&, Button&)> act;
  int clicks;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of ClickCase.
// Failure messages then show the case name instead of raw bytes.
void PrintTo(const ClickCase& c, std::ostream* os) {
  *os << c.name;
}

class ButtonClickTable : public testing::TestWithParam<ClickCase> {};

// The harness is built anew for each row, so changes such as a disabled canvas or an added panel
// do not leak into the next one. The listener is attached before act runs, otherwise early clicks
// would be lost.
TEST_P(ButtonClickTable, ClickReachesListenersOnlyWhenPressedAndReleasedOnIt) {
  UiHarness h;
  auto* button = h.AddControl<Button>("Run", 100, 100, 200, 100);
  auto* label = h.AddControl<Text>("Label", 60, 40, 100, 40, button->object());
  // Text lets the pointer through unless told otherwise. With this set, the label itself is hit at
  // kLabel and the click has to travel up to the button that holds it.
  label->raycastTarget = true;
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  GetParam().act(h, *button);
  EXPECT_EQ(clicks, GetParam().clicks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonClickTable,
    testing::Values(
        ClickCase{"MousePressAndRelease", [](UiHarness& h, Button&) { h.Click(kOn); }, 1},
        ClickCase{"MouseDownAndUpInOneFrame",
                  [](UiHarness& h, Button&) {
                    // Press and release are queued with no frame between them. Code that just
                    // compared the button state from frame to frame would see no change and miss
                    // the click.
                    h.world.input().PushMouseMove(kOn);
                    h.world.input().PushMouseButton(0, true);
                    h.world.input().PushMouseButton(0, false);
                    h.Frame();
                  },
                  1},
        ClickCase{"TouchTap", [](UiHarness& h, Button&) { h.Tap(3, kOn); }, 1},
        ClickCase{"TouchTapWithinOneFrame",
                  [](UiHarness& h, Button&) {
                    // The same squeeze for touch: the finger lands and lifts before a frame has
                    // run, and the tap must still count once.
                    h.Touch(0, TouchPhase::Began, kOn);
                    h.Touch(0, TouchPhase::Ended, kOn);
                    h.Frame();
                  },
                  1},
        ClickCase{"OnTheLabelInside", [](UiHarness& h, Button&) { h.Click(kLabel); }, 1},
        ClickCase{"LeftAndCameBackBeforeRelease",
                  [](UiHarness& h, Button&) {
                    // Leaving the button during a press does not cancel it; what counts is where
                    // the press began and where it is released.
                    h.MouseDown(kOn);
                    h.MouseMove(kOff);
                    h.MouseMove(kOn);
                    h.MouseUp(kOn);
                  },
                  1},
        ClickCase{"MouseDownElsewhereReleasedOnIt",
                  [](UiHarness& h, Button&) {
                    h.MouseDown(kOff);
                    h.MouseMove(kOn);
                    h.MouseUp(kOn);
                  },
                  0},
        ClickCase{"MouseDownOnItReleasedElsewhere",
                  [](UiHarness& h, Button&) {
                    h.MouseDown(kOn);
                    h.MouseUp(kOff);
                  },
                  0},
        ClickCase{"ReleasedOverAnotherButton",
                  [](UiHarness& h, Button&) {
                    // The new button spans 800 to 1000 on both axes, so kOff now lies on a real
                    // control. The count checked is still that of the first button, which must not
                    // click.
                    h.AddControl<Button>("Other", 800, 800, 200, 200);
                    h.MouseDown(kOn);
                    h.MouseUp(kOff);
                  },
                  0},
        ClickCase{"TouchDownElsewhereReleasedOnIt",
                  [](UiHarness& h, Button&) {
                    // A frame after every step lets the touch be seen starting on nothing, then
                    // arriving, then lifting. Passing over the button mid-touch must not adopt it.
                    h.Touch(1, TouchPhase::Began, kOff);
                    h.Frame();
                    h.Touch(1, TouchPhase::Moved, kOn);
                    h.Frame();
                    h.Touch(1, TouchPhase::Ended, kOn);
                    h.Frame();
                  },
                  0},
        ClickCase{"TouchCanceled",
                  [](UiHarness& h, Button&) {
                    h.Touch(1, TouchPhase::Began, kOn);
                    h.Frame();
                    // All input is dropped while the finger is still on the button. That ends the
                    // press without counting as a release there.
                    h.world.input().ReleaseAll();
                    h.Frame();
                  },
                  0},
        ClickCase{"NotInteractable",
                  [](UiHarness& h, Button& b) {
                    // Both mouse and touch are tried, since either one could slip past the flag.
                    b.interactable = false;
                    h.Click(kOn);
                    h.Tap(0, kOn);
                  },
                  0},
        ClickCase{"Inactive",
                  [](UiHarness& h, Button& b) {
                    b.object()->SetActive(false);
                    h.Click(kOn);
                  },
                  0},
        ClickCase{"CoveredByAPanelDrawnLater",
                  [](UiHarness& h, Button&) {
                    // The panel is added after the button, so it is drawn above it and takes the
                    // pointer even though it has no click handling of its own.
                    h.AddControl<Image>("Panel", 0, 0, 1000, 1000);
                    h.Click(kOn);
                  },
                  0},
        ClickCase{"PanelThatLetsThePointerThrough",
                  [](UiHarness& h, Button&) {
                    h.AddControl<Image>("Panel", 0, 0, 1000, 1000)->raycastTarget = false;
                    h.Click(kOn);
                  },
                  1},
        ClickCase{"DisabledCanvas",
                  [](UiHarness& h, Button&) {
                    // Controls on a disabled canvas take no pointer, though the button itself is
                    // still active and enabled.
                    h.canvas->GetComponent<Canvas>()->setEnabled(false);
                    h.Click(kOn);
                  },
                  0}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST(RaycastTest, CanvasSortOrderThenHierarchyDecideWhatIsOnTop) {
  UiHarness h;
  Object* a = h.Add("A", 0, 0, 400, 400);
  a->AddComponent<Image>();
  Object* b = h.Add("B", 100, 100, 400, 400);  // later sibling: above A
  b->AddComponent<Image>();
  // Drawing goes depth first: A, then all of A's children, then B. At (300, 300) all three overlap
  // and B wins, although AChild is deeper in the tree and was made last.
  Object* child = h.Add("AChild", 250, 250, 100, 100, a);  // child of A, still below B
  child->AddComponent<Image>();
  EXPECT_EQ(h.ui.Raycast({50, 50}), a);
  EXPECT_EQ(h.ui.Raycast({300, 300}), b);
  EXPECT_EQ(h.ui.Raycast({450, 450}), b);
  EXPECT_EQ(h.ui.Raycast({1000, 1000}), nullptr);

  // A second canvas with a higher sort order lies over the first, though it comes first.
  Object* top = h.world.CreateObject("Overlay");
  top->transform()->SetSiblingIndex(0);
  top->AddComponent<Canvas>()->sortOrder = 5;
  Object* cover = h.Add("Cover", 0, 0, 200, 200, top);
  cover->AddComponent<Image>();
  EXPECT_EQ(h.ui.Raycast({50, 50}), cover);
  // Below the first canvas's order, the overlay loses the same point it just won, which leaves A
  // on top.
  top->GetComponent<Canvas>()->sortOrder = -1;
  EXPECT_EQ(h.ui.Raycast({50, 50}), a);

  // Removing B uncovers AChild, the next one down. Switching A off then hides its child as well,
  // and nothing else reaches (300, 300).
  b->GetComponent<Image>()->setEnabled(false);
  EXPECT_EQ(h.ui.Raycast({300, 300}), child);
  a->SetActive(false);
  EXPECT_EQ(h.ui.Raycast({300, 300}), nullptr);
}

TEST(RaycastTest, RootCanvasesFollowTheHierarchyAsItIsNowAndHideWhatTheyHold) {
  UiHarness h;
  h.AddControl<Image>("First", 0, 0, 400, 400);
  Object* second = h.world.CreateObject("Second");
  second->AddComponent<Canvas>();
  Object* cover = h.Add("Cover", 0, 0, 400, 400, second);
  cover->AddComponent<Image>();
  Object* first = h.canvas->transform()->GetChild(0)->object();
  EXPECT_EQ(h.ui.Raycast({50, 50}), cover);  // the later root lies on top
  // No frame runs between the move and the query, so the root order must be read afresh rather
  // than from a list kept from the last raycast.
  second->transform()->SetAsFirstSibling();
  EXPECT_EQ(h.ui.Raycast({50, 50}), first);

  // A canvas inside another canvas's object only groups: it goes when that one is off,
  // and comes back with it.
  Object* inner = h.Add("Inner", 0, 0, 10, 10, h.canvas);
  inner->AddComponent<Canvas>()->sortOrder = 9;
  Object* innerImage = h.Add("InnerImage", 0, 0, 200, 200, inner);
  innerImage->AddComponent<Image>();
  EXPECT_EQ(h.ui.Raycast({50, 50}), innerImage);  // its own sort order does not lift it
  // The inner canvas stays enabled here, yet its image vanishes with the outer one, and the other
  // root's cover is what remains at that point.
  h.canvas->GetComponent<Canvas>()->setEnabled(false);
  EXPECT_EQ(h.ui.Raycast({50, 50}), cover);
  h.canvas->GetComponent<Canvas>()->setEnabled(true);
  EXPECT_EQ(h.ui.Raycast({50, 50}), innerImage);

  // A canvas moved under an inactive object, then shown again with it.
  Object* holder = h.world.CreateObject("Holder");
  // The canvas is no longer a root object after this, but it still acts as the outermost canvas of
  // its branch. It must be found there, and must follow the holder's active state both ways.
  h.canvas->transform()->SetParent(holder->transform());
  holder->SetActive(false);
  EXPECT_EQ(h.ui.Raycast({50, 50}), cover);
  holder->SetActive(true);
  EXPECT_EQ(h.ui.Raycast({50, 50}), innerImage);
  h.world.Destroy(h.canvas);
  h.Frame();
  EXPECT_EQ(h.ui.Raycast({50, 50}), cover);
}

// What is drawn last at a point takes the pointer there, whatever put it on top: the
// hierarchy, a sort order, a nested canvas that only groups, a viewport that clips.
TEST(RaycastTest, TheTopMostDrawnTargetAtEveryPointIsTheOneHit) {
  UiHarness h(800, 600);
  // A reference equal to the window gives a scale of 1, so the positions below are plain pixels.
  h.canvas->GetComponent<Canvas>()->referenceResolution = {800, 600};
  Object* back = h.Add("Back", 0, 0, 500, 400);
  back->AddComponent<Image>();
  Object* button = h.AddControl<Button>("Button", 50, 50, 200, 100, back)->object();
  h.AddControl<Text>("Label", 0, 0, 200, 100, button);  // lets the pointer through
  h.AddControl<Image>("Sibling", 200, 100, 300, 300);
  h.AddControl<Image>("Glass", 0, 0, 800, 600)->raycastTarget = false;  // drawn, not hit
  Object* group = h.Add("Group", 300, 0, 200, 200);
  group->AddComponent<Canvas>()->sortOrder = 9;  // inside a canvas: only groups
  h.AddControl<Image>("Grouped", 0, 0, 150, 150, group);
  Object* view = h.Add("View", 450, 300, 300, 200);
  view->AddComponent<ScrollRect>();
  // Unclipped, this image would span x 350 to 850 and y 200 to 400. The view cuts it to x 450 to
  // 750 and y 300 to 400.
  h.AddControl<Image>("Clipped", -100, -100, 500, 200, view);
  Object* overlay = h.world.CreateObject("Overlay");
  overlay->transform()->SetAsFirstSibling();
  // The overlay is the first root but has the higher order, so the dialog must still end up above
  // everything on the main canvas.
  overlay->AddComponent<Canvas>()->sortOrder = 1;
  overlay->GetComponent<Canvas>()->referenceResolution = {800, 600};
  h.AddControl<Image>("Dialog", 600, 0, 200, 250, overlay);

  // The list runs from back to front, so the last item that accepts the pointer and contains the
  // point in both its rect and its clip is the expected hit.
  std::vector<DrawItem> list = h.ui.DrawList();
  int checked = 0;
  // Sampling starts at 5 and steps by 10, while the rectangles' edges lie on multiples of 10. No
  // sample falls on an edge, where rounding could decide the result.
  for (float y = 5; y < 600; y += 10) {
    for (float x = 5; x < 800; x += 10) {
      Object* drawnOnTop = nullptr;
      for (const DrawItem& item : list)
        if (item.raycastTarget && item.rect.Contains({x, y}) && item.clip.Contains({x, y}))
          drawnOnTop = item.object;
      Object* hit = h.ui.Raycast({x, y});
      EXPECT_EQ(hit, drawnOnTop) << "at " << x << ", " << y;
      checked += hit ? 1 : 0;
    }
  }
  // Guards against both sides agreeing on nothing everywhere. Back alone covers 50 x 40 = 2000 of
  // the 4800 samples.
  EXPECT_GT(checked, 1000);
  EXPECT_EQ(h.ui.Raycast({100, 100})->name(), "Button");
  EXPECT_EQ(h.ui.Raycast({260, 120})->name(), "Sibling");
  EXPECT_EQ(h.ui.Raycast({350, 50})->name(), "Grouped");
  EXPECT_EQ(h.ui.Raycast({700, 200})->name(), "Dialog");
  // This point is inside the image's full rect but left of and below the view, so the hit falls
  // through to Sibling.
  EXPECT_EQ(h.ui.Raycast({420, 250})->name(), "Sibling") << "the clipped part is not hit";
  EXPECT_EQ(h.ui.Raycast({500, 350})->name(), "Clipped");
}

TEST(PointerEventsTest, APressDragAndReleaseRunInOrderWithTheirData) {
  UiHarness h;
  auto* area = h.AddControl<EventTrigger>("LookArea", 0, 0, 960, 1080);
  // The listeners push to both vectors together, so an index into the event names also finds that
  // event's data. The loop variable is captured by value, or every listener would refer to a
  // variable that is gone.
  std::vector<std::string> seen;
  std::vector<PointerEventData> data;
  for (PointerEvent kind :
       {PointerEvent::Enter, PointerEvent::Exit, PointerEvent::Down, PointerEvent::Up,
        PointerEvent::Click, PointerEvent::BeginDrag, PointerEvent::Drag, PointerEvent::EndDrag})
    area->AddListener(kind, [&seen, &data, kind](const PointerEventData& d) {
      seen.push_back(PointerEventName(kind));
      data.push_back(d);
    });

  h.MouseMove({100, 100});
  h.MouseDown({100, 100});
  h.MouseMove({104, 100});  // within the drag threshold
  // This move passes the threshold and yields BeginDrag and Drag together. The delta is measured
  // from the previous position, (104, 100), giving (26, 40), while pressPosition stays at the
  // start of the press.
  h.MouseMove({130, 140});
  h.MouseMove({1500, 140});  // off the area, still dragging it
  // Up and EndDrag go to the area that was pressed, although the pointer has left it. No Click
  // follows.
  h.MouseUp({1500, 140});
  std::vector<std::string> want = {"Enter", "Down", "BeginDrag", "Drag",
                                   "Drag",  "Exit", "Up",        "EndDrag"};
  EXPECT_EQ(seen, want);
  ASSERT_EQ(data.size(), want.size());
  EXPECT_EQ(data[3].position, Vec2(130, 140));
  EXPECT_EQ(data[3].delta, Vec2(26, 40));
  EXPECT_EQ(data[3].pressPosition, Vec2(100, 100));
  EXPECT_TRUE(data[3].dragging);
  EXPECT_EQ(data[4].delta, Vec2(1370, 0));
  for (const auto& d : data) EXPECT_EQ(d.pointerId, -1);

  // Without drag listeners a small wobble still clicks.
  seen.clear();
  auto* button = h.AddControl<EventTrigger>("Btn", 1200, 0, 200, 200);
  int clicks = 0;
  button->AddListener(PointerEvent::Click, [&](const PointerEventData&) { ++clicks; });
  h.MouseDown({1300, 100});
  // The pointer strays about 6.4 pixels from the press and stays on the button, so the release is
  // still a click.
  h.MouseMove({1305, 104});
  h.MouseUp({1305, 104});
  EXPECT_EQ(clicks, 1);
}

TEST(PointerEventsTest, EnterAndExitFollowTheObjectAndItsChildren) {
  UiHarness h;
  auto* outer = h.AddControl<EventTrigger>("Outer", 0, 0, 400, 400);
  auto* inner = h.AddControl<EventTrigger>("Inner", 100, 100, 100, 100, outer->object());
  std::vector<std::string> seen;
  // Each listener keeps its own copy of who, because the string passed in does not outlive this
  // call; seen is shared by reference and keeps the order across both objects.
  auto track = [&](EventTrigger* t, const std::string& who) {
    t->AddListener(PointerEvent::Enter, [&seen, who](auto&) { seen.push_back(who + " enter"); });
    t->AddListener(PointerEvent::Exit, [&seen, who](auto&) { seen.push_back(who + " exit"); });
  };
  track(outer, "outer");
  track(inner, "inner");
  h.MouseMove({50, 50});
  h.MouseMove({150, 150});  // into the child: the parent is still entered
  h.MouseMove({50, 50});
  h.MouseMove({900, 900});
  EXPECT_EQ(seen,
            (std::vector<std::string>{"outer enter", "inner enter", "inner exit", "outer exit"}));

  // A touch is over things only while it is down.
  seen.clear();
  // The mouse was left at (900, 900), over nothing, so these events come from the touch alone.
  // Arriving straight on the child enters it first and then its parent, and lifting the finger
  // exits both in that same order.
  h.Touch(0, TouchPhase::Began, {150, 150});
  h.Frame();
  h.Touch(0, TouchPhase::Ended, {150, 150});
  h.Frame();
  EXPECT_EQ(seen,
            (std::vector<std::string>{"inner enter", "outer enter", "inner exit", "outer exit"}));
}

TEST(PointerEventsTest, TwoTouchesAtOnceEachReachTheirOwnControl) {
  UiHarness h;
  auto* stick = h.AddControl<Joystick>("Stick", 100, 100, 300, 300);  // centre (250, 250)
  auto* look = h.AddControl<EventTrigger>("LookArea", 960, 0, 960, 1080);
  std::vector<PointerEventData> downs, drags, ups;
  look->AddListener(PointerEvent::Down, [&](const PointerEventData& d) { downs.push_back(d); });
  look->AddListener(PointerEvent::Drag, [&](const PointerEventData& d) { drags.push_back(d); });
  look->AddListener(PointerEvent::Up, [&](const PointerEventData& d) { ups.push_back(d); });

  // The ids 4 and 7 are neither consecutive nor zero based, so a pointer has to be tracked by its
  // id and not by its place in a list.
  h.Touch(4, TouchPhase::Began, {250, 250});
  h.Touch(7, TouchPhase::Began, {1400, 500});
  h.Frame();
  // The stick finger moves 150 pixels right of the centre, which reads as full deflection. Both
  // fingers move in the same frame, and neither control may pick up the other's movement.
  h.Touch(4, TouchPhase::Moved, {400, 250});
  h.Touch(7, TouchPhase::Moved, {1450, 520});
  h.Frame();
  EXPECT_FLOAT_EQ(stick->Horizontal(), 1);
  EXPECT_FLOAT_EQ(stick->Vertical(), 0);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].pointerId, 7);
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0].delta, Vec2(50, 20));

  // Lifting the look finger leaves the stick held; a third finger on the stick takes nothing.
  h.Touch(7, TouchPhase::Ended, {1450, 520});
  // This finger lands 100 pixels left of the stick's centre. Had it taken over, Horizontal would
  // drop below 1.
  h.Touch(9, TouchPhase::Began, {150, 250});
  h.Frame();
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].pointerId, 7);
  EXPECT_FLOAT_EQ(stick->Horizontal(), 1);
  // Lifting the finger that holds the stick brings it back to 0, although the third finger is
  // still down on it.
  h.Touch(4, TouchPhase::Ended, {400, 250});
  h.Frame();
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0);
  EXPECT_FALSE(stick->held());
}

TEST(PointerEventsTest, SceneFilesWireEventTriggersToOperations) {
  std::string error;
  auto data = SceneParser::Parse(R"({"objects": [{"name": "Hud", "components": [
      {"type": "Canvas"}], "children": [
      {"name": "TipText", "id": "tip", "components": [{"type": "Text"}]},
      {"name": "InteractButton", "components": [
        {"type": "UIRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "sizeDelta": [200, 200]}},
        {"type": "EventTrigger", "fields": {"onPointerDown": [
          {"target": "tip", "component": "Text", "operation": "SetText", "argument": "down"}]}}]}]}]})",
                                 "hud.json", error);
  ASSERT_TRUE(data) << error;
  UiHarness h;
  // The scene is built into the harness's own world, so the harness's touches reach the loaded
  // objects.
  h.world.Build(*data);
  auto* trigger = h.world.Find("Hud/InteractButton")->GetComponent<EventTrigger>();
  // Handles reflects which events have something attached: the scene wires onPointerDown and says
  // nothing about dragging.
  EXPECT_TRUE(trigger->Handles(PointerEvent::Down));
  EXPECT_FALSE(trigger->Handles(PointerEvent::Drag));
  // The point is inside the 200 x 200 button in the corner. The press alone must run the
  // operation, so the text is checked while the finger is still down.
  h.Touch(0, TouchPhase::Began, {100, 100});
  h.Frame();
  EXPECT_EQ(h.world.Find("Hud/TipText")->GetComponent<Text>()->text, "down");
}

}  // namespace
}  // namespace hollow

/*
 * Works a Joystick through the harness's mouse, touch and key input and checks the direction it
 * reports and where its handle sits. The tests also fix which input wins: a pointer holding the
 * stick beats the keys, an action hook replaces them, and a hidden stick or a focused text field
 * makes it read zero. Direction is worked out when it is asked for, so several checks change a
 * setting and read again without running a frame.
 */
#include "platform/ui/Joystick.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/ui/InputField.h"
#include "platform/ui/UiHarness.h"

namespace hollow {
namespace {

// A stick of 300 x 300 reference pixels at (100, 100): centre (250, 250), radius 150.
class JoystickTest : public testing::Test {
 protected:
  JoystickTest() {
    stick = h.AddControl<Joystick>("Stick", 100, 100, 300, 300);
    knob = h.Add("Knob", 0, 0, 80, 80, stick->object())->GetComponent<UIRect>();
    // Anchored to the middle of the stick, the knob's anchoredPosition is its offset from the
    // centre and can be compared with the value times the radius.
    knob->SetAnchor({0.5f, 0.5f});
    stick->handle = Ref<UIRect>(knob);
  }
  UiHarness h;
  // Both pointers refer to objects in h's world and are good for as long as h lives.
  Joystick* stick;
  UIRect* knob;
};

TEST_F(JoystickTest, DragGivesTheHandleOffsetClampedToTheCircle) {
  struct Case {
    Vec2 to;
    Vec2 value;
  };
  // Each value is (to - centre) / 150, cut to length 1. For (325, 250) that is 75 / 150 = 0.5. For
  // (400, 400) the offset (150, 150) is 212 long, so it shrinks to 0.70711 each way; (175, 325)
  // lies inside the circle and is left alone.
  const Case cases[] = {
      {{250, 250}, {0, 0}},
      {{325, 250}, {0.5f, 0}},
      {{250, 100}, {0, -1}},
      {{700, 250}, {1, 0}},
      {{-500, 250}, {-1, 0}},
      {{250, 1000}, {0, 1}},
      {{400, 400}, {0.70711f, 0.70711f}},
      {{175, 325}, {-0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.to.x) + ", " + std::to_string(c.to.y));
    h.MouseDown({250, 250});
    h.MouseMove(c.to);
    EXPECT_NEAR(stick->Horizontal(), c.value.x, 1e-4);
    EXPECT_NEAR(stick->Vertical(), c.value.y, 1e-4);
    EXPECT_LE(glm::length(stick->Direction()), 1 + 1e-5);
    EXPECT_NEAR(knob->anchoredPosition.x, c.value.x * 150, 1e-2);
    EXPECT_NEAR(knob->anchoredPosition.y, c.value.y * 150, 1e-2);
    // Letting go brings value and knob back to zero, so the next case starts from rest.
    h.MouseUp(c.to);
    EXPECT_EQ(stick->Direction(), Vec2(0, 0));
    EXPECT_EQ(knob->anchoredPosition, Vec2(0, 0));
  }
}

TEST_F(JoystickTest, APressJumpsAtOnceAndTheRangeFieldSetsTheRadius) {
  stick->handleRange = 50;
  h.MouseDown({275, 250});  // no movement yet: the press alone moves the handle
  // With a radius of 50 the press, 25 off centre, already gives 0.5. The later drag is 250 off and
  // stops at the rim, 50 from the centre.
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4);
  h.MouseMove({500, 250});
  EXPECT_NEAR(stick->Horizontal(), 1, 1e-4);
  EXPECT_NEAR(knob->anchoredPosition.x, 50, 1e-3);
}

TEST_F(JoystickTest, KeysFeedItWhileNothingHoldsIt) {
  struct Case {
    std::vector<KeyCode> held;
    Vec2 value;
  };
  // Keys are not cut to the circle as a drag is: W and D together give (1, 1). Opposite keys
  // cancel out, and UpArrow is not a default key.
  const Case cases[] = {
      {{}, {0, 0}},
      {{KeyCode::W}, {0, 1}},
      {{KeyCode::S}, {0, -1}},
      {{KeyCode::A}, {-1, 0}},
      {{KeyCode::D}, {1, 0}},
      {{KeyCode::W, KeyCode::D}, {1, 1}},
      {{KeyCode::W, KeyCode::S}, {0, 0}},
      {{KeyCode::UpArrow}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.value.x) + ", " + testing::PrintToString(c.value.y));
    for (KeyCode k : c.held) h.world.input().PushKey(k, true);
    h.Frame();
    EXPECT_EQ(stick->Direction(), c.value);
    // The keys are let go and a frame is run so that nothing stays held for the next case.
    for (KeyCode k : c.held) h.world.input().PushKey(k, false);
    h.Frame();
  }

  // Other keys when the fields say so; a finger on the stick wins over them.
  stick->forwardKey = KeyCode::UpArrow;
  h.world.input().PushKey(KeyCode::UpArrow, true);
  h.world.input().PushKey(KeyCode::W, true);
  h.Frame();
  EXPECT_EQ(stick->Direction(), Vec2(0, 1));
  // 75 below the centre gives -0.5. UpArrow is still held, so without the finger's priority this
  // would read 1.
  h.Touch(0, TouchPhase::Began, {250, 175});
  h.Frame();
  EXPECT_NEAR(stick->Vertical(), -0.5f, 1e-4);
}

TEST_F(JoystickTest, TheActionHookWinsOverTheKeys) {
  std::set<std::string> held = {"Forward", "Left"};
  std::vector<std::string> asked;
  stick->actionHook = [&](std::string_view action) {
    asked.emplace_back(action);
    return held.count(std::string(action)) > 0;
  };
  h.world.input().PushKey(KeyCode::D, true);  // the default key for Right: not asked for
  h.Frame();
  EXPECT_EQ(stick->Direction(), Vec2(-1, 1));
  for (const char* action : {"Forward", "Back", "Left", "Right"})
    EXPECT_NE(std::find(asked.begin(), asked.end(), action), asked.end()) << action;
  // Emptying the set changes the answer with no frame in between, because the hook is asked on
  // each read.
  held.clear();
  EXPECT_EQ(stick->Direction(), Vec2(0, 0));
  // Without a hook the keys count again, and D has been down the whole time.
  stick->actionHook = nullptr;
  EXPECT_EQ(stick->Direction(), Vec2(1, 0));
}

TEST_F(JoystickTest, HiddenOrTypingItReadsZero) {
  h.world.input().PushKey(KeyCode::W, true);
  h.Frame();
  EXPECT_EQ(stick->Vertical(), 1);

  stick->Hide();
  EXPECT_FALSE(stick->object()->activeSelf());
  EXPECT_EQ(stick->Vertical(), 0);
  h.Touch(0, TouchPhase::Began, {250, 250});  // a hidden stick takes no finger
  h.Frame();
  h.Touch(0, TouchPhase::Moved, {400, 250});
  h.Frame();
  EXPECT_EQ(stick->Horizontal(), 0);
  stick->Show();
  // The finger is still down, but the stick was hidden when it landed and so is not held by it; W
  // decides.
  EXPECT_EQ(stick->Vertical(), 1);

  // Typing "w" into a chat line does not walk.
  auto* chat = h.AddControl<InputField>("Chat", 1000, 0, 400, 60);
  h.Click({1100, 30});
  ASSERT_TRUE(chat->isFocused());
  // W is still down here and gives 1 again as soon as the field loses focus.
  EXPECT_EQ(stick->Vertical(), 0);
  chat->DeactivateInputField();
  EXPECT_EQ(stick->Vertical(), 1);
}

TEST_F(JoystickTest, ResetHandleLetsGoOfTheFinger) {
  h.MouseDown({250, 250});
  h.MouseMove({400, 250});
  ASSERT_TRUE(stick->held());
  stick->ResetHandle();
  EXPECT_FALSE(stick->held());
  EXPECT_EQ(stick->Direction(), Vec2(0, 0));
  EXPECT_EQ(knob->anchoredPosition, Vec2(0, 0));
  h.MouseMove({300, 250});  // the same press dragging on does not grab it again
  EXPECT_EQ(stick->Direction(), Vec2(0, 0));
}

}  // namespace
}  // namespace hollow

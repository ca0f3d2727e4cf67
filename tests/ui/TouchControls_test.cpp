/*
 * Feeds touch and mouse events to a simulated screen and follows them to the camera. Events are
 * queued on the world's input and take effect at the next Frame(). The look area turns the
 * pointer's movement into TouchDist, the touch controller passes that on as the camera look's
 * LockAxis, and the camera look turns by it. Expected values are pixel differences divided by the
 * default dpi.
 */
#include <gtest/gtest.h>

#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"
#include "ui/FixedTouchField.h"
#include "ui/TouchController.h"

namespace hollow {
namespace {

// A 1920 x 1080 screen whose right half is the look area; a camera look fed by a
// touch controller.
class TouchControlsTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.02f;
  static constexpr float kDpi = FixedTouchField::kDefaultDpi;

  // The world, its scope and the UI system are members initialised before this body runs. The
  // anchors span x from 960 to 1920 at full height, so a touch at x 1500 lands on the area and one
  // at x 300 misses it. The closing frame lets the components start before a test sends input.
  TouchControlsTest() {
    ui.SetScreenSize(1920, 1080);
    Object* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Object* area = world.CreateObject("LookArea", canvas->transform());
    auto* rect = area->AddComponent<UIRect>();
    rect->anchorMin = {0.5f, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    field = area->AddComponent<FixedTouchField>();
    Object* camera = world.CreateObject("Camera");
    look = camera->AddComponent<CameraLook>();
    touch = camera->AddComponent<TouchController>();
    touch->_CameraLook = look;
    Frame();
  }

  void Frame() { world.Step(kFrame); }
  // Only queues the event; several may be queued for the same frame.
  void Touch(int32_t finger, TouchPhase phase, Vec2 p) {
    world.input().PushTouch(finger, phase, p);
  }
  void Mouse(Vec2 p) { world.input().PushMouseMove(p); }
  void MouseButton(bool down) { world.input().PushMouseButton(0, down); }

  World world;
  World::Scope scope{&world};
  UISystem& ui = UISystem::Of(world);
  FixedTouchField* field = nullptr;
  CameraLook* look = nullptr;
  TouchController* touch = nullptr;
};

TEST_F(TouchControlsTest, TheControllerFindsTheScenesLookAreaAndPassesItsMovement) {
  EXPECT_EQ(touch->_FixedTouchField.get(), field);
  Touch(0, TouchPhase::Began, {1500, 500});
  Frame();
  EXPECT_TRUE(field->Pressed);
  EXPECT_EQ(field->PointerId, 0);
  // From (1500, 500) to (1596, 452) is +96 and -48 pixels, so the sign of each axis is kept.
  Touch(0, TouchPhase::Moved, {1596, 452});
  Frame();
  EXPECT_NEAR(field->TouchDist.x, 96 / kDpi, 1e-5);
  EXPECT_NEAR(field->TouchDist.y, -48 / kDpi, 1e-5);
  EXPECT_EQ(look->LockAxis, field->TouchDist);
}

TEST_F(TouchControlsTest, AFingerRestingStillGivesZeroAndLiftingItGivesZeroAtOnce) {
  Touch(0, TouchPhase::Began, {1500, 500});
  Frame();
  Touch(0, TouchPhase::Moved, {1520, 500});
  Frame();
  ASSERT_GT(field->TouchDist.x, 0);
  Touch(0, TouchPhase::Stationary, {1520, 500});
  Frame();
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));
  // A frame with no event at all must also give zero, not repeat the last movement.
  Frame();
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));
  // The 40 pixel move and the lift arrive in one frame; the release wins and the movement is
  // dropped.
  Touch(0, TouchPhase::Moved, {1560, 500});
  Touch(0, TouchPhase::Ended, {1560, 500});
  Frame();
  EXPECT_FALSE(field->Pressed);
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));
  EXPECT_EQ(look->LockAxis, Vec2(0, 0));
}

TEST_F(TouchControlsTest, AMouseDragMovesTheViewLikeAFinger) {
  // The pointer is placed inside the area before the button goes down, so the drag is measured
  // from (1400, 600).
  Mouse({1400, 600});
  Frame();
  MouseButton(true);
  Frame();
  EXPECT_TRUE(field->Pressed);
  // Mouse pointers have negative ids, which keeps them apart from finger ids starting at 0.
  EXPECT_LT(field->PointerId, 0);
  Mouse({1448, 624});
  Frame();
  EXPECT_NEAR(field->TouchDist.x, 48 / kDpi, 1e-5);
  EXPECT_NEAR(field->TouchDist.y, 24 / kDpi, 1e-5);
  MouseButton(false);
  Frame();
  // The camera look runs before the controller here: it turns a frame later.
  EXPECT_NEAR(look->XRotation, -24 / kDpi * look->Sensivity * kFrame, 1e-4);
  EXPECT_FALSE(field->Pressed);
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));
}

TEST_F(TouchControlsTest, WithTwoFingersTheAreaFollowsTheTouchAtItsPointersIndex) {
  // Finger 0 holds something on the left half; finger 1 presses the look area.
  Touch(0, TouchPhase::Began, {300, 300});
  Frame();
  Touch(1, TouchPhase::Began, {1500, 500});
  Frame();
  ASSERT_TRUE(field->Pressed);
  ASSERT_EQ(field->PointerId, 1);
  // The fingers move along different axes: any of finger 0's 80 pixels leaking in would show up in
  // x, which must stay zero.
  Touch(0, TouchPhase::Moved, {380, 300});
  Touch(1, TouchPhase::Moved, {1500, 596});
  Frame();
  EXPECT_NEAR(field->TouchDist.x, 0, 1e-6);
  EXPECT_NEAR(field->TouchDist.y, 96 / kDpi, 1e-5);
}

TEST_F(TouchControlsTest, AnotherFingerLiftingDoesNotMakeTheViewJump) {
  Touch(0, TouchPhase::Began, {300, 300});
  Frame();
  Touch(1, TouchPhase::Began, {1500, 500});
  Frame();
  // Puts the mouse far from finger 1, so a switch to the mouse position would show as a large jump
  // once the pointer id no longer matches a touch index.
  Mouse({0, 0});
  Touch(0, TouchPhase::Ended, {300, 300});
  Frame();
  Frame();  // finger 1 is now the only touch, at index 0
  ASSERT_EQ(world.input().touchCount(), 1);
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));
  // Measured from finger 1's own last position: 1548 - 1500 = 48 pixels.
  Touch(1, TouchPhase::Moved, {1548, 500});
  Frame();
  EXPECT_NEAR(field->TouchDist.x, 48 / kDpi, 1e-5);
  EXPECT_NEAR(field->TouchDist.y, 0, 1e-6);
}

TEST_F(TouchControlsTest, SwitchingTheTouchLookOffMidDragStopsTheTurn) {
  Touch(0, TouchPhase::Began, {1500, 500});
  Frame();
  Touch(0, TouchPhase::Moved, {1600, 500});
  Frame();
  ASSERT_GT(look->LockAxis.x, 0);
  // Disabling must clear LockAxis at once, without a frame. The camera look stays enabled and
  // would otherwise keep turning by the last value.
  touch->setEnabled(false);
  EXPECT_EQ(look->LockAxis, Vec2(0, 0));
  Quat before = look->transform()->localRotation();
  Touch(0, TouchPhase::Moved, {1700, 500});
  Frame();
  EXPECT_EQ(look->transform()->localRotation(), before);
}

TEST_F(TouchControlsTest, WithoutALookAreaTheControllerSaysSoAndDoesNothing) {
  // A second world without a look area, with its own scope inside the fixture's; the inner scope
  // ends before its world is destroyed.
  World other;
  World::Scope s(&other);
  auto* cam = other.CreateObject("Camera");
  auto* l = cam->AddComponent<CameraLook>();
  auto* t = cam->AddComponent<TouchController>();
  t->_CameraLook = l;
  other.Step(kFrame);
  EXPECT_TRUE(other.log().Contains("no FixedTouchField"));
  EXPECT_EQ(l->LockAxis, Vec2(0, 0));
}

}  // namespace
}  // namespace hollow

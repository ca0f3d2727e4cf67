/*
 * Drives the view by simulated fingers and mouse and checks each stage of the way. Input is pushed
 * into the world and takes effect at the next step: the look area turns a drag into inches, the
 * controller hands that to the camera look as LockAxis, and the look turns the camera one frame
 * later. Further tests cover when the mouse is captured and let go, and how the first finger
 * brings up the touch controls and hides the desktop's stamina bar.
 */
#include <gtest/gtest.h>

#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"
#include "ui/FirstMatchHelp.h"
#include "ui/FixedTouchField.h"
#include "ui/StaminaGauge.h"
#include "ui/TouchController.h"
#include "ui/TouchControls.h"

namespace hollow {
namespace {

// A 1920 x 1080 screen whose right half is the look area; a camera look fed by a
// touch controller.
class TouchControlsTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.02f;
  // Distances are expected in inches, pixels divided by this, so that a drag does not depend on
  // how dense the screen is.
  static constexpr float kDpi = FixedTouchField::kDefaultDpi;

  TouchControlsTest() {
    ui.SetScreenSize(1920, 1080);
    Object* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    Object* area = world.CreateObject("LookArea", canvas->transform());
    auto* rect = area->AddComponent<UIRect>();
    // Anchored from the middle to the right edge with no extra size, the area spans x from 960 to
    // 1920 over the full height. Touches at x = 300 miss it, touches at x = 1500 hit it.
    rect->anchorMin = {0.5f, 0};
    rect->anchorMax = {1, 1};
    rect->sizeDelta = {0, 0};
    field = area->AddComponent<FixedTouchField>();
    Object* camera = world.CreateObject("Camera");
    // Added before the controller, and so it runs first in a frame. That is why a movement reaches
    // the camera one frame after the area has measured it.
    look = camera->AddComponent<CameraLook>();
    touch = camera->AddComponent<TouchController>();
    touch->_CameraLook = look;
    // Lets the components start, so the controller has found the look area before a test begins.
    Frame();
  }

  void Frame() { world.Step(kFrame); }
  // Only queues the event; nothing reacts until the next Frame. Several events pushed before one
  // Frame are handled together.
  void Touch(int32_t finger, TouchPhase phase, Vec2 p) {
    world.input().PushTouch(finger, phase, p);
  }
  void Mouse(Vec2 p) { world.input().PushMouseMove(p); }
  void MouseButton(bool down) { world.input().PushMouseButton(0, down); }

  World world;
  // Must follow world and come before ui and the constructor's body, which already work in that
  // world.
  World::Scope scope{&world};
  UISystem& ui = UISystem::Of(world);
  FixedTouchField* field = nullptr;
  CameraLook* look = nullptr;
  TouchController* touch = nullptr;
};

TEST_F(TouchControlsTest, TheControllerFindsTheScenesLookAreaAndPassesItsMovement) {
  // No test sets this field: the controller has looked the area up by itself.
  EXPECT_EQ(touch->_FixedTouchField.get(), field);
  Touch(0, TouchPhase::Began, {1500, 500});
  Frame();
  EXPECT_TRUE(field->Pressed);
  EXPECT_EQ(field->PointerId, 0);
  Touch(0, TouchPhase::Moved, {1596, 452});
  Frame();
  // From 1500 to 1596 is 96 pixels right, from 500 to 452 is 48 pixels down, hence the negative y.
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
  // The first frame has a Stationary event, the one after it no event at all. Neither may repeat
  // the last distance, or the view would go on turning under a resting finger.
  Touch(0, TouchPhase::Stationary, {1520, 500});
  Frame();
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));
  Frame();
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));
  // Movement and lift arrive in the same frame. The lift wins, and the last 40 pixels are dropped
  // instead of staying behind as a turn.
  Touch(0, TouchPhase::Moved, {1560, 500});
  Touch(0, TouchPhase::Ended, {1560, 500});
  Frame();
  EXPECT_FALSE(field->Pressed);
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));
  EXPECT_EQ(look->LockAxis, Vec2(0, 0));
}

TEST_F(TouchControlsTest, AMouseDragMovesTheViewLikeAFinger) {
  Mouse({1400, 600});
  Frame();
  MouseButton(true);
  Frame();
  EXPECT_TRUE(field->Pressed);
  // Fingers are numbered from 0, so a negative id marks the mouse.
  EXPECT_LT(field->PointerId, 0);
  Mouse({1448, 624});
  Frame();
  EXPECT_NEAR(field->TouchDist.x, 48 / kDpi, 1e-5);
  EXPECT_NEAR(field->TouchDist.y, 24 / kDpi, 1e-5);
  MouseButton(false);
  // In this frame the look still uses up the drag of the frame before, and only then is the
  // distance cleared. Dragging 24 pixels up therefore shows now, as a negative XRotation.
  Frame();
  // The camera look runs before the controller here: it turns a frame later.
  EXPECT_NEAR(look->XRotation, -24 / kDpi * look->DegreesPerInch(), 1e-4);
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
  // Both fingers move in one frame, the first 80 pixels right and the second 96 up. Only the
  // upward movement may arrive, since the area belongs to finger 1.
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
  // The mouse is put far from the finger, so that taking its position for the finger's would show
  // as a huge distance.
  Mouse({0, 0});
  Touch(0, TouchPhase::Ended, {300, 300});
  Frame();
  Frame();  // finger 1 is now the only touch, at index 0
  // Finger 1 has kept its id but now sits at index 0, so id and index no longer agree and the area
  // must not mix them up.
  ASSERT_EQ(world.input().touchCount(), 1);
  EXPECT_EQ(field->TouchDist, Vec2(0, 0));
  // The drag goes on from 1500, giving 48 pixels: the place of the finger was not lost on the way.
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
  touch->setEnabled(false);
  // Checked without a Frame in between: disabling clears the axis itself, as the controller no
  // longer runs to do it later.
  EXPECT_EQ(look->LockAxis, Vec2(0, 0));
  Quat before = look->transform()->localRotation();
  Touch(0, TouchPhase::Moved, {1700, 500});
  // The finger moves on by 100 pixels, but the camera must stay where it was.
  Frame();
  EXPECT_EQ(look->transform()->localRotation(), before);
}

TEST_F(TouchControlsTest, WithoutALookAreaTheControllerSaysSoAndDoesNothing) {
  // A world of its own, because the fixture's already has a look area that would be found.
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

// ---- the desktop: the captured mouse looks

TEST_F(TouchControlsTest, TheSameMouseMovementTurnsAsFarAtAnyFrameRate) {
  // 192 pixels of mouse: 2 inches, sensitivity 250, at 30 and at 240 frames a second.
  float yaw[2] = {};
  // Both runs last 0.2 s: 6 frames of 1/30 s with 32 pixels each, or 48 frames of 1/240 s with 4
  // pixels each. The sum is 192 pixels either way.
  const int frames[2] = {6, 48};
  for (int run = 0; run < 2; ++run) {
    // A new world in each run, so that the body starts unturned and the input holds nothing from
    // the run before.
    World w;
    World::Scope s(&w);
    Object* body = w.CreateObject("Body");
    Object* camera = w.CreateObject("Camera", body->transform());
    auto* l = camera->AddComponent<CameraLook>();
    l->PlayerBody = body->transform();
    auto* t = camera->AddComponent<TouchController>();
    t->_CameraLook = l;
    const float dt = 0.2f / static_cast<float>(frames[run]);
    // The first step is there to capture the cursor.
    w.input().PushMouseMove({0, 0});
    w.Step(dt);
    ASSERT_TRUE(w.input().cursor.locked) << "playing, the mouse is captured";
    // Until the window holds the pointer, a move is the free pointer's and turns nothing.
    w.input().PushMouseMove({500, 300});
    w.Step(dt);
    for (int i = 0; i < frames[run]; ++i) {
      // Relative motion, as a captured pointer reports it, in contrast to the position pushed
      // above.
      w.input().PushMouseMotion({192.0f / static_cast<float>(frames[run]), 0});
      w.Step(dt);
    }
    // Extra frames let the last movement reach the body, which lags behind the input.
    for (int i = 0; i < 3; ++i) w.Step(dt);
    yaw[run] = body->transform()->eulerAngles().y;
  }
  // The angle is inches times sensitivity times the constant kLookSeconds. With the length of the
  // frame in its place, the two runs would differ by a factor of eight.
  EXPECT_NEAR(yaw[0], 2 * CameraLook::kDefaultSens * CameraLook::kLookSeconds, 1e-3);
  EXPECT_NEAR(yaw[1], yaw[0], 1e-3);
}

TEST_F(TouchControlsTest, TheMouseIsLetGoWhileTheGameIsPausedAndOnATouchScreen) {
  Frame();
  EXPECT_TRUE(touch->WantsPointer());
  EXPECT_EQ(world.input().cursor.locked, true);
  EXPECT_EQ(world.input().cursor.visible, false);
  // A time scale of 0 is what the controller takes for a pause.
  world.time().timeScale = 0;
  Frame();
  EXPECT_FALSE(touch->WantsPointer());
  EXPECT_FALSE(world.input().cursor.locked);
  EXPECT_TRUE(world.input().cursor.visible);
  world.time().timeScale = 1;
  Frame();
  EXPECT_TRUE(world.input().cursor.locked);
  // Switched off (a death), it lets go at once.
  touch->setEnabled(false);
  // No Frame lies between, so the release must happen in the disabling itself.
  EXPECT_FALSE(world.input().cursor.locked);
  // Taking the mouse back needs a running frame, unlike letting it go.
  touch->setEnabled(true);
  Frame();
  // A finger: the player plays by touch from now on.
  Touch(0, TouchPhase::Began, {300, 300});
  Frame();
  EXPECT_FALSE(world.input().cursor.locked);
  Quat before = look->transform()->localRotation();
  // Mouse motion after a touch must not turn the view. Two frames pass, because a turn would show
  // only in the second.
  world.input().PushMouseMotion({0, 200});
  Frame();
  Frame();
  EXPECT_EQ(look->transform()->localRotation(), before);
}

TEST_F(TouchControlsTest, TheMouseIsLetGoWhileTheHelpCardIsOpenSoItsButtonCanBeClicked) {
  Object* card = world.CreateObject("HelpPanel");
  // The panel is a separate object from the help itself, and it starts out active, that is, open.
  world.CreateObject("Help")->AddComponent<FirstMatchHelp>()->panel = card;
  // The character comes after the scene, so its look finds the help at its start.
  auto* later = world.CreateObject("Character")->AddComponent<TouchController>();
  later->_CameraLook = look;
  Frame();
  EXPECT_FALSE(later->WantsPointer());
  // Only the panel is hidden, as closing the card does; the controller has to follow its state
  // from frame to frame.
  card->SetActive(false);
  Frame();
  EXPECT_TRUE(later->WantsPointer());
}

// ---- the phone's controls show once a finger is seen

TEST_F(TouchControlsTest, TheTouchControlsAreHiddenUntilAFingerTouchesButStillWork) {
  Object* canvas = field->object()->transform()->parent()->object();
  Object* o = world.CreateObject("Joystick", canvas->transform());
  auto* rect = o->AddComponent<UIRect>();
  rect->anchorMin = rect->anchorMax = {0, 0};
  rect->anchoredPosition = {300, 300};
  rect->sizeDelta = {300, 300};
  o->AddComponent<Image>();
  auto* stick = o->AddComponent<Joystick>();
  auto* controls = canvas->AddComponent<TouchControls>();
  // Each control gets a Canvas of its own, and this list tells TouchControls which ones to hide
  // and show. The objects themselves stay active, so their components go on working.
  controls->controls = {o->AddComponent<Canvas>(), field->object()->AddComponent<Canvas>()};
  Frame();
  // Looks through what would really be drawn, because an active object can still be hidden.
  auto drawn = [&](const Object* which) {
    for (const DrawItem& item : ui.DrawList())
      if (item.object == which) return true;
    return false;
  };
  EXPECT_FALSE(controls->shown());
  EXPECT_FALSE(drawn(o));
  EXPECT_FALSE(drawn(field->object()));
  EXPECT_EQ(ui.Raycast({300, 300}), nullptr) << "the mouse cannot press a hidden control";
  // Hidden, the keys still feed the stick and a scripted finger still holds it.
  world.input().PushKey(KeyCode::W, true);
  Frame();
  // One key held fully deflects the stick, although it is not drawn.
  EXPECT_EQ(stick->Vertical(), 1);
  world.input().PushKey(KeyCode::W, false);
  Frame();
  PointerEventData finger;
  // This pointer is handed straight to the stick, past the raycast, which would not find a hidden
  // control.
  finger.pointerId = 9001;
  finger.position = finger.pressPosition = {300, 300};
  stick->OnPointer(PointerEvent::Down, finger);
  finger.position = {300, 400};
  stick->OnPointer(PointerEvent::Drag, finger);
  EXPECT_TRUE(stick->held());
  EXPECT_GT(stick->Vertical(), 0.5f);
  // Releases the stick, so that it is not still held when the real finger comes.
  stick->OnPointer(PointerEvent::Up, finger);

  // The finger lands in the look area, away from the stick: a touch at any of the controls is
  // enough to show them all.
  Touch(0, TouchPhase::Began, {1000, 900});
  Frame();
  EXPECT_TRUE(controls->shown());
  EXPECT_TRUE(drawn(o));
  EXPECT_TRUE(drawn(field->object()));
  // Once shown, the stick takes clicks at the very point where the ray found nothing before.
  EXPECT_EQ(ui.Raycast({300, 300}), o);
}

TEST_F(TouchControlsTest, ADesktopSeesTheStaminaOfTheHiddenRunButtonOnItsOwnBar) {
  Object* canvas = field->object()->transform()->parent()->object();
  auto* controls = canvas->AddComponent<TouchControls>();
  Object* run = world.CreateObject("RunButton", canvas->transform());
  // Only the run button is listed here, so its visibility alone decides which stamina bar is
  // needed.
  controls->controls = {run->AddComponent<Canvas>()};
  auto* runBar = world.CreateObject("StaminaBar", run->transform())->AddComponent<Image>();
  Object* holder = world.CreateObject("DesktopStamina", canvas->transform());
  // The gauge sits on the holder and switches this child. If it switched off its own object, it
  // could not run to bring the bar back.
  Object* frame = world.CreateObject("Track", holder->transform());
  auto* gauge = holder->AddComponent<StaminaGauge>();
  gauge->source = runBar;
  gauge->touch = controls;
  gauge->gauge = frame;
  gauge->bar = world.CreateObject("Bar", frame->transform())->AddComponent<Image>();
  // Fill and color are set on the run button's hidden bar, from where the gauge copies both every
  // frame.
  runBar->fillAmount = 0.25f;
  runBar->color = Color::Red();
  Frame();
  EXPECT_TRUE(frame->activeSelf());
  EXPECT_FLOAT_EQ(gauge->bar->fillAmount, 0.25f);
  EXPECT_EQ(gauge->bar->color, Color::Red());
  // A touch shows the RUN button and its own bar: one bar is enough.
  Touch(0, TouchPhase::Began, {1000, 900});
  Frame();
  EXPECT_FALSE(frame->activeSelf());
}

}  // namespace
}  // namespace hollow

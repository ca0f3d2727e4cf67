/*
 * Checks two ways of looking around: a look vector set on the component, and mouse movement read
 * through named axes. In both, sideways input turns the body and vertical input builds up a pitch
 * that is held within 90 degrees either way. The fixture hangs a camera under a body, runs one
 * step of zero length so that the component starts, and then advances in fixed frames. The mouse
 * tests reuse that fixture with their own setup.
 */
#include "player/CameraLook.h"

#include <gtest/gtest.h>

#include "platform/engine/World.h"
#include "player/PlayerLook.h"
#include "ui/UIevent.h"

namespace hollow {
namespace {

// A body with a camera; the camera looks with a CameraLook.
class CameraLookTest : public ::testing::Test {
 protected:
  // Deliberately not 1/60: the expected angles use 1/60 per frame, so a look that scaled by the
  // real frame time would turn 0.5 degrees instead of 0.417 in the first test and fail.
  static constexpr float kFrame = 0.02f;

  World world;
  // Declared after `world`, so it is set up once the world exists and is gone before the world is
  // destroyed.
  World::Scope scope{&world};
  Object* body = nullptr;
  Object* camera = nullptr;

  // A negative `stored` leaves the preferences untouched, so the default sensitivity applies. The
  // preference and the slider's screen are set up before the look is added and started.
  CameraLook* Make(bool withSlider = false, float stored = -1) {
    if (stored >= 0) world.prefs().SetFloat(CameraLook::kSensKey, stored);
    if (withSlider) {
      Object* screen = world.CreateObject("Screen");
      Object* slider = world.CreateObject("Slider", screen->transform());
      auto* s = slider->AddComponent<Slider>();
      s->minValue = 0;
      s->maxValue = 1000;
      screen->AddComponent<UIevent>()->sensivitySlider = s;
    }
    body = world.CreateObject("Body");
    camera = world.CreateObject("Camera", body->transform());
    auto* look = camera->AddComponent<CameraLook>();
    look->PlayerBody = body->transform();
    world.Step(0);  // Start
    return look;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  float Yaw() { return body->transform()->eulerAngles().y; }
};

TEST_F(CameraLookTest, TheLookVectorTurnsTheBodyAndTiltsTheCamera) {
  CameraLook* look = Make();
  EXPECT_EQ(look->Sensivity, CameraLook::kDefaultSens);
  look->LockAxis = {0.1f, -0.05f};
  Frames(1);
  // 0.1 x 250 / 60 degrees of yaw; -0.05 x 250 / 60 of YMove.
  EXPECT_NEAR(Yaw(), 0.1f * 250 / 60, 1e-3);
  // The sign flips: a look vector pointing down (-0.05) raises XRotation.
  EXPECT_NEAR(look->XRotation, 0.05f * 250 / 60, 1e-4);
  EXPECT_NEAR(camera->transform()->localEulerAngles().x, 0.05f * 250 / 60, 1e-3);
}

TEST_F(CameraLookTest, APitchStopsAtNinetyEitherWay) {
  struct Case {
    float y;      // look vector's vertical part, held for two seconds
    float pitch;  // where it stops
  };
  // The slow cases reach the limit too: 0.3 x 250 / 60 is 1.25 degrees a frame, or 125 over the
  // 100 frames.
  const Case cases[] = {{1, -90}, {-1, 90}, {0.3f, -90}, {-0.3f, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    CameraLook* look = Make();
    look->LockAxis = {0, c.y};
    Frames(100);
    EXPECT_EQ(look->XRotation, c.pitch);
    // A small move back must show at once. If the excess beyond the limit had been stored, the
    // pitch would still sit at 90 here.
    look->LockAxis = {0, -c.y * 0.01f};
    Frames(1);
    EXPECT_NEAR(look->XRotation, c.pitch + c.y * 0.01f * 250 * CameraLook::kLookSeconds, 1e-3);
  }
}

TEST_F(CameraLookTest, AZeroLookVectorChangesNothing) {
  CameraLook* look = Make();
  look->XRotation = 20;
  // A camera rotation that does not match XRotation = 20: if the look wrote its pitch on a zero
  // vector, the comparison with `before` would fail.
  camera->transform()->setLocalEulerAngles({0, 15, 0});  // set by somebody else
  Quat before = camera->transform()->localRotation();
  for (Vec2 v : {Vec2(0, 0), Vec2(1e-6f, 0), Vec2(0, -1e-6f)}) {
    look->LockAxis = v;
    Frames(3);
    EXPECT_EQ(camera->transform()->localRotation(), before);
    EXPECT_EQ(look->XRotation, 20);
    EXPECT_EQ(Yaw(), 0);
  }
}

TEST_F(CameraLookTest, TheStoredSensitivityAndTheSliderSetTheTurnSpeed) {
  CameraLook* look = Make(true, 100);
  EXPECT_EQ(look->Sensivity, 100);
  Slider* slider = look->mainSlider.get();
  ASSERT_NE(slider, nullptr);
  // The slider's event changes the live sensitivity, while the stored preference stays at 100.
  slider->SetValue(400);
  EXPECT_EQ(look->Sensivity, 400);
  look->LockAxis = {0.1f, 0};
  Frames(1);
  EXPECT_NEAR(Yaw(), 0.1f * 400 * CameraLook::kLookSeconds, 1e-3);
  // Not remembered for the next match.
  EXPECT_EQ(world.prefs().GetFloat(CameraLook::kSensKey), 100);
}

TEST_F(CameraLookTest, ASliderLeftBehindByADestroyedLookReachesNothing) {
  CameraLook* look = Make(true);
  Slider* slider = look->mainSlider.get();
  world.Destroy(body);
  // The step lets the destruction go through before the slider is used. The look sits on the
  // camera under the body and goes with it, taking its listener off the slider.
  Frames(1);
  slider->SetValue(300);
  EXPECT_EQ(slider->onValueChanged.listenerCount(), 0u);
}

// ---- the mouse variant

class PlayerLookTest : public CameraLookTest {
 protected:
  PlayerLook* MakeMouse() {
    body = world.CreateObject("Body");
    camera = world.CreateObject("Camera", body->transform());
    auto* look = camera->AddComponent<PlayerLook>();
    look->mouseXInputName = "Mouse X";
    look->mouseYInputName = "Mouse Y";
    look->mouseSensitivity = 50;
    look->playerBody = body->transform();
    // Gives the mouse a position before the first step, so later deltas start from (500, 500) and
    // not from a jump.
    world.input().PushMouseMove({500, 500});
    world.Step(0);
    return look;
  }
  void Mouse(Vec2 delta) {
    Vec2 at = world.input().mousePosition() + delta;
    world.input().PushMouseMove(at);
    world.Step(kFrame);
  }
};

TEST_F(PlayerLookTest, TheMouseTurnsTheBodyAndThePitchStopsAtNinety) {
  PlayerLook* look = MakeMouse();
  EXPECT_TRUE(world.input().cursor.locked);
  Mouse({10, 0});
  EXPECT_NEAR(Yaw(), 10 * 50 * CameraLook::kLookSeconds, 1e-3);
  // 48 pixels x 50 / 60 = 40 degrees.
  Mouse({0, 48});  // +40 degrees of accumulated pitch
  EXPECT_NEAR(look->xAxisClamp, 40, 1e-3);
  for (int i = 0; i < 10; ++i) Mouse({0, 100});
  EXPECT_EQ(look->xAxisClamp, 90);
  // Each move is about 83 degrees, so from 90 the third one already passes -90 and the rest push
  // against the limit.
  for (int i = 0; i < 20; ++i) Mouse({0, -100});
  EXPECT_EQ(look->xAxisClamp, -90);
}

TEST_F(PlayerLookTest, AnUnknownAxisReadsZeroAndIsReportedOnce) {
  PlayerLook* look = MakeMouse();
  look->mouseXInputName = "Horizontal";
  Mouse({10, 0});
  // The second frame reads the same unknown axis again, to show that the message is not repeated.
  Mouse({10, 0});
  EXPECT_EQ(Yaw(), 0);
  EXPECT_EQ(world.log().Count("no input axis \"Horizontal\""), 1u);
}

}  // namespace
}  // namespace hollow

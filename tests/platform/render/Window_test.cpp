/*
 * Puts hand-made SDL events into SDL's queue and checks what Window::PumpEvents makes of them in
 * an Input. A test queues events with Push or the helpers built on it, then calls Frame, and reads
 * keys, pointer, touches or text after that. SDL's queue belongs to the whole process while input_
 * is new for each test, so SetUp first drains whatever is waiting.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "RenderTestSupport.h"

namespace hollow {
namespace {

class WindowEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = test::SharedWindow(&why_);
    if (!window_) GTEST_SKIP() << why_;
    window_->PumpEvents(input_);  // whatever the window system sent on its own
    // Gives the drained events a frame of their own, so their key edges and scrolling are over
    // before the test's first Frame.
    input_.BeginFrame();
  }
  // The event is taken by value, so a test can change its own copy and push it again, as the wheel
  // and text tests do. A failed ASSERT_EQ leaves this helper but not the calling test, which runs
  // on with the failure recorded.
  void Push(SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window_->sdlWindow());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    Push(e);
  }
  void WindowEvent(SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window_->sdlWindow());
    e.window.event = what;
    Push(e);
  }
  // SDL gives finger positions as fractions of the window, 0 to 1, with y counted down from the
  // top.
  void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  }
  // Pump before BeginFrame: the new frame then shows the events queued just before the call.
  void Frame() {
    window_->PumpEvents(input_);
    input_.BeginFrame();
  }

  std::string why_;
  Window* window_ = nullptr;
  Input input_;
};

TEST_F(WindowEventsTest, KeysGoDownAndUpAndRepeatsAreIgnored) {
  Key(SDLK_w, true);
  Key(SDLK_ESCAPE, true);
  Key(SDLK_VOLUMEUP, true);  // no game code: dropped
  Frame();
  EXPECT_TRUE(input_.GetKeyDown(KeyCode::W));
  EXPECT_TRUE(input_.GetKey(KeyCode::Escape));

  // A repeat has the same type as a real press and differs by key.repeat alone. W must stay held
  // without a second GetKeyDown.
  SDL_Event repeat{};
  repeat.type = SDL_KEYDOWN;
  repeat.key.repeat = 1;
  repeat.key.keysym.sym = SDLK_w;
  Push(repeat);
  Frame();
  EXPECT_TRUE(input_.GetKey(KeyCode::W));
  EXPECT_FALSE(input_.GetKeyDown(KeyCode::W));

  Key(SDLK_w, false);
  Frame();
  EXPECT_TRUE(input_.GetKeyUp(KeyCode::W));
  EXPECT_FALSE(input_.GetKey(KeyCode::W));
}

TEST_F(WindowEventsTest, MousePositionsCountFromTheBottomLeft) {
  const int h = window_->height();
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 10;
  move.motion.y = 0;  // the top row
  Push(move);
  // The press carries its own position, and that moves the pointer without a motion event.
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_RIGHT;
  press.button.x = 30;
  press.button.y = h - 1;  // the bottom row
  Push(press);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseY = 1;
  wheel.wheel.y = 1;
  Push(wheel);
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  wheel.wheel.preciseX = 0.5f;
  Push(wheel);
  Frame();
  EXPECT_EQ(input_.mousePosition(), Vec2(30, 0));
  // Rows flip as h - 1 - y, so the motion lands on h - 1 and the press on 0; across, 30 - 10 gives
  // 20.
  EXPECT_EQ(input_.mouseDelta(), Vec2(20, -(h - 1)));  // from the top row to the bottom row
  EXPECT_TRUE(input_.GetMouseButtonDown(1));
  // Flipped, (0.5, 1) counts as (-0.5, -1); added to the first (0, 1) that leaves (-0.5, 0).
  EXPECT_EQ(input_.mouseScrollDelta(), Vec2(-0.5f, 0));  // the flipped wheel cancels the first
}

TEST_F(WindowEventsTest, FingersBecomeTouchesWithSmallIds) {
  const float w = static_cast<float>(window_->width()), h = static_cast<float>(window_->height());
  Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f);
  Finger(SDL_FINGERDOWN, 42, 0.5f, 1.0f);
  Frame();
  ASSERT_EQ(input_.touchCount(), 2);
  EXPECT_EQ(input_.GetTouch(0).fingerId, 0);
  // A quarter down from the top is three quarters up from the bottom, hence 0.75 * h.
  EXPECT_EQ(input_.GetTouch(0).position, Vec2(0.25f * w, 0.75f * h));
  EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input_.GetTouch(1).fingerId, 1);
  EXPECT_EQ(input_.GetTouch(1).position, Vec2(0.5f * w, 0));

  Finger(SDL_FINGERMOTION, 9001, 0.5f, 0.25f);
  Finger(SDL_FINGERUP, 9001, 0.5f, 0.25f);
  Finger(SDL_FINGERMOTION, 7, 0.1f, 0.1f);  // never went down: ignored
  Frame();
  // The lifted finger is still listed for the frame in which it ends, and its move in that same
  // frame does not hide the Ended phase.
  ASSERT_EQ(input_.touchCount(), 2);
  EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input_.GetTouch(1).phase, TouchPhase::Stationary);

  Finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f);  // takes the freed id 0
  Frame();
  ASSERT_EQ(input_.touchCount(), 2);
  // Finger 42 has moved up to index 0 but keeps id 1, so an index into the touches is not a finger
  // id.
  EXPECT_EQ(input_.GetTouch(1).fingerId, 0);
}

TEST_F(WindowEventsTest, FocusLossLetsGoOfEverything) {
  Key(SDLK_LSHIFT, true);
  Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
  Frame();
  ASSERT_TRUE(input_.GetKey(KeyCode::LeftShift));
  // No key-up or finger-up event is queued. The focus loss alone must release the key and cancel
  // the touch, or both would stay down while the window is in the background.
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frame();
  EXPECT_FALSE(input_.GetKey(KeyCode::LeftShift));
  EXPECT_TRUE(input_.GetKeyUp(KeyCode::LeftShift));
  ASSERT_EQ(input_.touchCount(), 1);
  EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::Canceled);
}

TEST_F(WindowEventsTest, TypedTextAndCloseRequestsArrive) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "ş");
  Push(text);
  std::strcpy(text.text.text, "a");
  Push(text);
  Frame();
  // Two text events in one frame are joined in the order they came, and the multi-byte letter
  // stays whole.
  EXPECT_EQ(input_.textInput(), "şa");
  EXPECT_FALSE(window_->closeRequested());
  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  Frame();
  EXPECT_TRUE(window_->closeRequested());
}

}  // namespace
}  // namespace hollow

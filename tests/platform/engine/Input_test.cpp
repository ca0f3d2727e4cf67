/*
 * Feeds Input with pushed events and checks what the game sees in each frame. Pushes only queue
 * up; BeginFrame applies them in order, and the getters then answer for that frame until the next
 * call. Held keys, the mouse position and live touches carry over, whereas presses, releases,
 * deltas, scroll and finished touches last one frame. That is why the tests alternate between
 * pushing, calling BeginFrame and checking.
 */
#include "platform/engine/Input.h"

#include <gtest/gtest.h>

namespace hollow {
namespace {

// The three flags are independent: `held` is the state after the frame's last event, while `down`
// and `up` tell whether a press or release happened in it. A quick tap is therefore {false, true,
// true}.
struct KeyState {
  bool held, down, up;
  bool operator==(const KeyState&) const = default;
};

// GoogleTest finds this by argument lookup and prints the flags by name when a comparison fails.
std::ostream& operator<<(std::ostream& os, const KeyState& s) {
  return os << "{held " << s.held << ", down " << s.down << ", up " << s.up << "}";
}

KeyState StateOf(const Input& in, KeyCode k) {
  return {in.GetKey(k), in.GetKeyDown(k), in.GetKeyUp(k)};
}

TEST(InputTest, KeyGoesDownIsHeldAndGoesUpAcrossFrames) {
  // Each frame: the events pushed before it, and the state of W during it.
  struct Frame {
    // In order of arrival: true is a press, false a release.
    std::vector<bool> pushes;
    KeyState w;
  };
  // One Input runs through all the rows, so each row starts from the state the one before left,
  // and inserting or moving a row can change what later rows should expect. The last row starts
  // with W held: it goes up, then down again, and ends held with both edges set.
  const Frame frames[] = {
      {{true}, {true, true, false}},
      {{}, {true, false, false}},
      {{true}, {true, false, false}},  // key repeat while held is no new press
      {{false}, {false, false, true}},
      {{}, {false, false, false}},
      {{false}, {false, false, false}},  // a release of a key that is up changes nothing
      {{true, false}, {false, true, true}},
      {{}, {false, false, false}},
      {{true, false, true}, {true, true, true}},
      {{false, true}, {true, true, true}},
  };
  Input in;
  int n = 0;
  for (const Frame& f : frames) {
    SCOPED_TRACE(n++);
    for (bool down : f.pushes) ASSERT_TRUE(in.PushKey(KeyCode::W, down));
    // `n` was already raised by the trace line, so the previous row is frames[n - 2]: on the
    // second row n is 2 and this reads frames[0]. The first row has none before it and expects an
    // untouched key.
    EXPECT_EQ(StateOf(in, KeyCode::W), (n == 1 ? KeyState{false, false, false} : frames[n - 2].w))
        << "events must wait for BeginFrame";
    in.BeginFrame();
    EXPECT_EQ(StateOf(in, KeyCode::W), f.w);
    EXPECT_EQ(StateOf(in, KeyCode::S), (KeyState{false, false, false}));
  }
}

TEST(InputTest, NoneAndUnnamedCodesAreRefused) {
  Input in;
  EXPECT_FALSE(in.PushKey(KeyCode::None, true));
  EXPECT_FALSE(in.PushKey(static_cast<KeyCode>(1), true));
  EXPECT_FALSE(in.PushKey(static_cast<KeyCode>(510), true));
  EXPECT_FALSE(in.PushKey(static_cast<KeyCode>(-5), true));
  EXPECT_FALSE(in.PushMouseButton(7, true));
  EXPECT_FALSE(in.PushMouseButton(-1, true));
  // Refused pushes must leave nothing behind for ReleaseAll to let go of, so every query below
  // stays false.
  in.ReleaseAll();
  in.BeginFrame();
  EXPECT_EQ(StateOf(in, KeyCode::None), (KeyState{false, false, false}));
  EXPECT_EQ(StateOf(in, static_cast<KeyCode>(1)), (KeyState{false, false, false}));
  EXPECT_EQ(StateOf(in, static_cast<KeyCode>(100000)), (KeyState{false, false, false}));
  EXPECT_FALSE(in.GetMouseButton(7));
  EXPECT_FALSE(in.GetMouseButtonDown(-1));
}

// Button n and KeyCode::Mouse n share one state, so an event pushed through either call can be
// read through both.
TEST(InputTest, MouseButtonsAreKeysToo) {
  Input in;
  ASSERT_TRUE(in.PushMouseButton(1, true));
  ASSERT_TRUE(in.PushKey(KeyCode::Mouse6, true));
  in.BeginFrame();
  EXPECT_TRUE(in.GetMouseButton(1));
  EXPECT_TRUE(in.GetMouseButtonDown(1));
  EXPECT_EQ(StateOf(in, KeyCode::Mouse1), (KeyState{true, true, false}));
  EXPECT_TRUE(in.GetMouseButtonDown(6));
  EXPECT_FALSE(in.GetMouseButton(0));
  EXPECT_FALSE(in.GetKey(KeyCode::Mouse0));

  ASSERT_TRUE(in.PushKey(KeyCode::Mouse1, false));
  in.BeginFrame();
  EXPECT_FALSE(in.GetMouseButton(1));
  EXPECT_TRUE(in.GetMouseButtonUp(1));
  EXPECT_TRUE(in.GetMouseButton(6));
  EXPECT_FALSE(in.GetMouseButtonDown(6));
}

TEST(InputTest, MouseMovementAndWheelAddUpWithinAFrame) {
  Input in;
  in.PushMouseMove({100, 50});
  in.BeginFrame();
  EXPECT_EQ(in.mousePosition(), Vec2(100, 50));
  EXPECT_EQ(in.mouseDelta(), Vec2(0, 0)) << "the first known position is no movement";

  in.PushMouseMove({110, 40});
  in.PushMouseMove({130, 45});
  in.PushScroll({0, 1});
  in.PushScroll({0.5f, 2});
  in.BeginFrame();
  EXPECT_EQ(in.mousePosition(), Vec2(130, 45));
  // Measured from the previous frame's position to the last one pushed: 130 - 100 and 45 - 50. The
  // stop at (110, 40) leaves no trace.
  EXPECT_EQ(in.mouseDelta(), Vec2(30, -5));
  // Scroll events are summed: 0 + 0.5 across and 1 + 2 along the wheel.
  EXPECT_EQ(in.mouseScrollDelta(), Vec2(0.5f, 3));

  in.BeginFrame();
  EXPECT_EQ(in.mousePosition(), Vec2(130, 45));
  EXPECT_EQ(in.mouseDelta(), Vec2(0, 0));
  EXPECT_EQ(in.mouseScrollDelta(), Vec2(0, 0));
}

// Gives each touch test a new Input and one check for a whole touch. `index` is the place in the
// frame's touch list, not the finger's id.
class InputTouchTest : public ::testing::Test {
 protected:
  void ExpectTouch(int index, int32_t id, TouchPhase phase, Vec2 pos, Vec2 delta) {
    SCOPED_TRACE(index);
    const Touch t = in.GetTouch(index);
    EXPECT_EQ(t.fingerId, id);
    EXPECT_EQ(t.phase, phase);
    EXPECT_EQ(t.position, pos);
    EXPECT_EQ(t.deltaPosition, delta);
  }
  Input in;
};

TEST_F(InputTouchTest, TouchGoesThroughItsPhasesAndIsDroppedAfterEnding) {
  in.PushTouch(4, TouchPhase::Began, {10, 10});
  in.BeginFrame();
  ASSERT_EQ(in.touchCount(), 1);
  ExpectTouch(0, 4, TouchPhase::Began, {10, 10}, {0, 0});

  // No event came for the finger, so it stays in the list as Stationary with no movement.
  in.BeginFrame();
  ASSERT_EQ(in.touchCount(), 1);
  ExpectTouch(0, 4, TouchPhase::Stationary, {10, 10}, {0, 0});

  in.PushTouch(4, TouchPhase::Moved, {15, 12});
  in.PushTouch(4, TouchPhase::Moved, {20, 8});
  in.BeginFrame();
  // Both moves merge into one touch whose delta spans the frame: (20, 8) - (10, 10).
  ExpectTouch(0, 4, TouchPhase::Moved, {20, 8}, {10, -2});

  in.PushTouch(4, TouchPhase::Ended, {21, 8});
  in.BeginFrame();
  ASSERT_EQ(in.touchCount(), 1) << "an ended touch is reported once";
  ExpectTouch(0, 4, TouchPhase::Ended, {21, 8}, {1, 0});

  in.BeginFrame();
  EXPECT_EQ(in.touchCount(), 0);
  // An index past the end yields a touch with finger id -1.
  EXPECT_EQ(in.GetTouch(0).fingerId, -1);
}

TEST_F(InputTouchTest, FingersKeepTheOrderTheyBeganIn) {
  in.PushTouch(7, TouchPhase::Began, {1, 1});
  in.PushTouch(2, TouchPhase::Began, {5, 5});
  in.PushTouch(7, TouchPhase::Moved, {2, 3});  // began and moved in one frame: still Began
  in.BeginFrame();
  ASSERT_EQ(in.touchCount(), 2);
  // A new touch's delta counts from where it began, (2, 3) - (1, 1), so movement in its first
  // frame isn't lost although the phase stays Began.
  ExpectTouch(0, 7, TouchPhase::Began, {2, 3}, {1, 2});
  ExpectTouch(1, 2, TouchPhase::Began, {5, 5}, {0, 0});

  in.PushTouch(7, TouchPhase::Canceled, {2, 3});
  in.PushTouch(9, TouchPhase::Moved, {0, 0});  // never began: ignored
  in.BeginFrame();
  ASSERT_EQ(in.touchCount(), 2);
  ExpectTouch(0, 7, TouchPhase::Canceled, {2, 3}, {0, 0});
  ExpectTouch(1, 2, TouchPhase::Stationary, {5, 5}, {0, 0});

  // Once the cancelled touch is dropped, finger 2 moves from index 1 to 0. Only the finger id
  // follows a touch across frames, not the index.
  in.BeginFrame();
  ASSERT_EQ(in.touchCount(), 1);
  ExpectTouch(0, 2, TouchPhase::Stationary, {5, 5}, {0, 0});
}

TEST_F(InputTouchTest, FingerLiftedAndPutDownInOneFrameIsTwoTouches) {
  in.PushTouch(1, TouchPhase::Began, {0, 0});
  in.BeginFrame();
  // The ended touch and its successor share id 1 within the frame, so the move that follows must
  // go to the one still live. Each keeps its own delta: 3 - 0 for the first, 52 - 50 for the
  // second.
  in.PushTouch(1, TouchPhase::Ended, {3, 0});
  in.PushTouch(1, TouchPhase::Began, {50, 50});
  in.PushTouch(1, TouchPhase::Moved, {52, 50});
  in.BeginFrame();
  ASSERT_EQ(in.touchCount(), 2);
  ExpectTouch(0, 1, TouchPhase::Ended, {3, 0}, {3, 0});
  ExpectTouch(1, 1, TouchPhase::Began, {52, 50}, {2, 0});
  in.BeginFrame();
  ASSERT_EQ(in.touchCount(), 1);
  ExpectTouch(0, 1, TouchPhase::Stationary, {52, 50}, {0, 0});
}

TEST(InputTest, ReleaseAllEndsEverythingHeldInQueueOrder) {
  Input in;
  in.PushKey(KeyCode::LeftShift, true);
  in.PushMouseButton(0, true);
  in.PushTouch(3, TouchPhase::Began, {1, 1});
  in.BeginFrame();

  // W is still queued when ReleaseAll comes, so it goes down and up within one frame. Space is
  // queued after it and stays held.
  in.PushKey(KeyCode::W, true);
  in.ReleaseAll();
  in.PushKey(KeyCode::Space, true);  // after focus came back
  EXPECT_TRUE(in.GetKey(KeyCode::LeftShift)) << "release waits for the frame like other events";
  in.BeginFrame();
  EXPECT_EQ(StateOf(in, KeyCode::LeftShift), (KeyState{false, false, true}));
  EXPECT_EQ(StateOf(in, KeyCode::W), (KeyState{false, true, true}));
  EXPECT_EQ(StateOf(in, KeyCode::Space), (KeyState{true, true, false}));
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  EXPECT_FALSE(in.GetMouseButton(0));
  ASSERT_EQ(in.touchCount(), 1);
  // A touch cut off this way is Canceled, not Ended, so it can be told apart from a finger that
  // was lifted.
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);

  in.BeginFrame();
  EXPECT_EQ(in.touchCount(), 0);
  EXPECT_FALSE(in.GetKeyUp(KeyCode::LeftShift));
  EXPECT_TRUE(in.GetKey(KeyCode::Space));
}

TEST(InputTest, TheSystemsRepeatsCountAsPressesButNoNewKeyDown) {
  Input in;
  in.PushKeyRepeat(KeyCode::Backspace);  // not held: nothing
  in.BeginFrame();
  EXPECT_EQ(in.KeyPresses(KeyCode::Backspace), 0);
  in.PushKey(KeyCode::Backspace, true);
  in.PushKeyRepeat(KeyCode::Backspace);
  in.BeginFrame();
  // The press itself counts as one and the repeat adds another.
  EXPECT_EQ(in.KeyPresses(KeyCode::Backspace), 2);
  EXPECT_TRUE(in.GetKeyDown(KeyCode::Backspace));
  // A slow frame gets several repeats; none of them is a key going down.
  for (int i = 0; i < 3; ++i) in.PushKeyRepeat(KeyCode::Backspace);
  in.BeginFrame();
  EXPECT_EQ(in.KeyPresses(KeyCode::Backspace), 3);
  EXPECT_EQ(StateOf(in, KeyCode::Backspace), (KeyState{true, false, false}));
  EXPECT_EQ(in.KeyPresses(KeyCode::Delete), 0);
  in.BeginFrame();
  EXPECT_EQ(in.KeyPresses(KeyCode::Backspace), 0);
  EXPECT_FALSE(in.PushKeyRepeat(KeyCode::None));
}

TEST(InputTest, ACapturedMouseMovesTheDeltaAndNotThePosition) {
  Input in;
  in.PushMouseMove({100, 200});
  in.BeginFrame();
  in.PushMouseMotion({5, -3});
  in.PushMouseMotion({7, 1});
  in.BeginFrame();
  // Motions add up to 5 + 7 and -3 + 1 without passing through a position.
  EXPECT_EQ(in.mouseDelta(), Vec2(12, -2));
  EXPECT_EQ(in.mousePosition(), Vec2(100, 200));
  in.BeginFrame();
  EXPECT_EQ(in.mouseDelta(), Vec2(0, 0));
}

TEST_F(InputTouchTest, TheFirstTouchTellsThatTheScreenIsATouchScreen) {
  EXPECT_FALSE(in.touchSeen());
  in.PushTouch(2, TouchPhase::Moved, {1, 1});  // no touch without a begin
  in.PushMouseButton(0, true);
  in.BeginFrame();
  EXPECT_FALSE(in.touchSeen());
  in.PushTouch(2, TouchPhase::Began, {1, 1});
  // Begun and ended before any frame ran, yet it must still count as seen.
  in.PushTouch(2, TouchPhase::Ended, {1, 1});
  // The first frame reports the ended touch and the second drops it, so the flag is checked with
  // no touch left.
  in.BeginFrame();
  in.BeginFrame();
  EXPECT_TRUE(in.touchSeen()) << "it stays known after the finger lifts";
}

}  // namespace
}  // namespace hollow

#pragma once
// The input state of one World for the current frame. Every source (the window,
// tests, bots) pushes events into one queue; BeginFrame applies them in order, so
// game code sees a state that stays fixed for the whole frame.
//
// Positions are in pixels from the bottom-left corner of the screen, y up.

#include <bitset>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/engine/KeyCode.h"
#include "platform/engine/Math.h"

namespace hollow {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int32_t fingerId = -1;
  Vec2 position{0, 0};       // pixels
  Vec2 deltaPosition{0, 0};  // pixels moved this frame
  TouchPhase phase = TouchPhase::Canceled;
};

class Input {
 public:
  static constexpr int kMouseButtons = 7;  // buttons 0..6, also keys Mouse0..Mouse6

  /// How the mouse pointer shows; the window applies it each frame.
  struct Cursor {
    bool visible = true;
    bool locked = false;  // held in the window, reporting only movement
  };
  Cursor cursor;

  /// Queues a key going down or up; false (and ignored) for None or a code that names no key.
  bool PushKey(KeyCode code, bool down);
  /// Queues the system's repeat of a held key (text editing repeats Backspace with it); a
  /// repeat of a key that is not held counts as nothing. False (and ignored) like PushKey.
  bool PushKeyRepeat(KeyCode code);
  /// Queues the mouse moving to `position` (pixels). The first position ever known moves nothing.
  void PushMouseMove(Vec2 position);
  /// Queues a movement of a captured mouse (pixels, y up): it adds to mouseDelta and leaves
  /// the position where it is.
  void PushMouseMotion(Vec2 delta);
  /// Queues mouse button `button` (0..6) going down or up; false (and ignored) for another number.
  bool PushMouseButton(int button, bool down);
  /// Queues a wheel movement; x is sideways, y positive away from the user.
  void PushScroll(Vec2 delta);
  /// Queues a touch event for finger `fingerId` at `position` (pixels). A touch starts with Began;
  /// another phase for a finger that is not down is ignored when applied.
  void PushTouch(int32_t fingerId, TouchPhase phase, Vec2 position);
  /// Queues the end of everything held (focus loss): keys and buttons go up, touches are Canceled.
  void ReleaseAll();
  /// Queues typed text (UTF-8, as text-entry events bring it, key repeats included); false (and
  /// ignored) when it is not valid UTF-8.
  bool PushText(std::string utf8);

  /// Starts a frame: clears last frame's down/up flags, movements, text and ended touches, then
  /// applies the queued events in order.
  void BeginFrame();

  /// Held after this frame's events. Always false for None.
  bool GetKey(KeyCode code) const;
  /// Went down this frame (also when it went up again in the same frame).
  bool GetKeyDown(KeyCode code) const;
  /// Went up this frame.
  bool GetKeyUp(KeyCode code) const;
  /// How often the key was pressed this frame, the system's repeats of a held key included.
  int KeyPresses(KeyCode code) const;

  /// Mouse button 0..6 held; false for another number. Same as GetKey(Mouse0 + button).
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  /// Pixels.
  Vec2 mousePosition() const { return mousePosition_; }
  /// Pixels moved this frame.
  Vec2 mouseDelta() const { return mouseDelta_; }
  /// Wheel movement this frame.
  Vec2 mouseScrollDelta() const { return scrollDelta_; }

  /// Touches of this frame in the order they began; one that ended is listed this frame only.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  /// Touch `index` (0..touchCount()-1); another index answers a Touch with fingerId -1.
  Touch GetTouch(int index) const;

  /// True once any touch has begun in this World: the player has a touch screen.
  bool touchSeen() const { return touchSeen_; }

  /// Text typed this frame (UTF-8, in typing order); empty when none. Valid until the next
  /// BeginFrame.
  const std::string& textInput() const { return text_; }

 private:
  struct KeyEvent {
    KeyCode code;
    bool down;
    bool repeat = false;
  };
  struct MouseMoveEvent {
    Vec2 position;
  };
  struct MotionEvent {
    Vec2 delta;
  };
  struct ScrollEvent {
    Vec2 delta;
  };
  struct TouchEvent {
    int32_t fingerId;
    TouchPhase phase;
    Vec2 position;
  };
  struct ReleaseAllEvent {};
  struct TextEvent {
    size_t index;  // into pendingText_: the variant stays trivially copyable
  };
  using Event = std::variant<KeyEvent, MouseMoveEvent, MotionEvent, ScrollEvent, TouchEvent,
                             ReleaseAllEvent, TextEvent>;

  static constexpr size_t kCodes = kKeyCodeLimit;

  void Apply(const KeyEvent& e);
  void Apply(const MouseMoveEvent& e);
  void Apply(const MotionEvent& e);
  void Apply(const ScrollEvent& e);
  void Apply(const TouchEvent& e);
  void Apply(const ReleaseAllEvent& e);
  void Apply(const TextEvent& e);
  /// The touch of a finger that is down (not ended this frame); nullptr when none.
  Touch* ActiveTouch(int32_t fingerId);
  void CountPress(KeyCode code);
  bool Flag(const std::bitset<kCodes>& bits, KeyCode code) const;

  std::vector<Event> queue_;
  std::vector<std::string> pendingText_;
  std::bitset<kCodes> held_, down_, up_;
  std::vector<std::pair<KeyCode, int>> presses_;  // keys pressed this frame, repeats counted
  Vec2 mousePosition_{0, 0};
  Vec2 mouseDelta_{0, 0};
  Vec2 scrollDelta_{0, 0};
  bool mouseKnown_ = false;
  bool touchSeen_ = false;
  std::vector<Touch> touches_;
  std::string text_;
};

}  // namespace hollow

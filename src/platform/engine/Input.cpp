/*
 * Turns raw input events into state that holds still for a frame. The Push methods and ReleaseAll
 * only append to queue_; BeginFrame clears what belonged to the last frame, then runs the queue in
 * arrival order through the matching Apply overloads. Queries therefore see a pushed event only
 * after the next BeginFrame. Mouse buttons are stored as key codes, so they share the held, down
 * and up bits with the keys.
 */
#include "platform/engine/Input.h"

#include <algorithm>

#include "platform/engine/Utf8.h"

namespace hollow {
namespace {

// Needs the mouse button codes to be consecutive from Mouse0; callers check ValidButton first.
KeyCode MouseKey(int button) {
  return static_cast<KeyCode>(static_cast<int32_t>(KeyCode::Mouse0) + button);
}

bool ValidButton(int button) {
  return button >= 0 && button < Input::kMouseButtons;
}

bool Finished(TouchPhase phase) {
  return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

}  // namespace

bool Input::PushKey(KeyCode code, bool down) {
  // Checked on entry because Apply later indexes the bitsets with this code unchecked.
  if (code == KeyCode::None || !IsKey(static_cast<int32_t>(code))) return false;
  queue_.push_back(KeyEvent{code, down});
  return true;
}

bool Input::PushKeyRepeat(KeyCode code) {
  if (code == KeyCode::None || !IsKey(static_cast<int32_t>(code))) return false;
  queue_.push_back(KeyEvent{code, true, true});
  return true;
}

void Input::PushMouseMotion(Vec2 delta) {
  queue_.push_back(MotionEvent{delta});
}

void Input::PushMouseMove(Vec2 position) {
  queue_.push_back(MouseMoveEvent{position});
}

bool Input::PushMouseButton(int button, bool down) {
  if (!ValidButton(button)) return false;
  queue_.push_back(KeyEvent{MouseKey(button), down});
  return true;
}

void Input::PushScroll(Vec2 delta) {
  queue_.push_back(ScrollEvent{delta});
}

void Input::PushTouch(int32_t fingerId, TouchPhase phase, Vec2 position) {
  queue_.push_back(TouchEvent{fingerId, phase, position});
}

void Input::ReleaseAll() {
  queue_.push_back(ReleaseAllEvent{});
}

bool Input::PushText(std::string utf8) {
  if (!IsValidUtf8(utf8)) return false;
  if (utf8.empty()) return true;
  // The event holds the index its text is about to get, so the size must be read before the
  // push_back.
  queue_.push_back(TextEvent{pendingText_.size()});
  pendingText_.push_back(std::move(utf8));
  return true;
}

void Input::BeginFrame() {
  down_.reset();
  up_.reset();
  presses_.clear();
  mouseDelta_ = {0, 0};
  scrollDelta_ = {0, 0};
  text_.clear();
  // A finished touch stays readable for the frame it ended in and goes here, at the start of the
  // next.
  std::erase_if(touches_, [](const Touch& t) { return Finished(t.phase); });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0, 0};
  }

  for (const Event& e : queue_) std::visit([this](const auto& ev) { Apply(ev); }, e);
  queue_.clear();
  pendingText_.clear();
}

void Input::Apply(const KeyEvent& e) {
  const auto i = static_cast<size_t>(e.code);
  if (e.repeat) {
    // A repeat adds to KeyPresses but sets no down bit; one that arrives after the release is
    // ignored.
    if (held_[i]) CountPress(e.code);
    return;
  }
  if (e.down) {
    // A second down for a held key is no new press; the system's repeats come as repeats.
    if (held_[i]) return;
    held_[i] = true;
    // Down and up bits last the whole frame: press, release, press in one frame leaves held, down
    // and up all set, with KeyPresses at 2.
    down_[i] = true;
    CountPress(e.code);
  } else {
    if (!held_[i]) return;
    held_[i] = false;
    up_[i] = true;
  }
}

void Input::Apply(const MouseMoveEvent& e) {
  // Without a known start the first position would read as a jump from the corner.
  if (mouseKnown_) mouseDelta_ += e.position - mousePosition_;
  mousePosition_ = e.position;
  mouseKnown_ = true;
}

void Input::Apply(const MotionEvent& e) {
  mouseDelta_ += e.delta;
}

void Input::Apply(const ScrollEvent& e) {
  scrollDelta_ += e.delta;
}

void Input::Apply(const TouchEvent& e) {
  Touch* t = ActiveTouch(e.fingerId);
  if (!t) {
    // Moves and ends of a finger that is not down are dropped; only a begin opens a touch.
    if (e.phase != TouchPhase::Began) return;
    touchSeen_ = true;
    touches_.push_back(Touch{e.fingerId, e.position, {0, 0}, TouchPhase::Began});
    return;
  }
  t->deltaPosition += e.position - t->position;
  t->position = e.position;
  switch (e.phase) {
    case TouchPhase::Began:  // a repeated begin for a finger already down is a move
    case TouchPhase::Moved:
      // A new touch keeps Began for its first frame even when it also moves, but an end in that
      // frame replaces it.
      if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      break;
    case TouchPhase::Stationary:
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      t->phase = e.phase;
      break;
  }
}

void Input::Apply(const ReleaseAllEvent&) {
  // Must come before the reset, or the held keys would vanish without an up.
  up_ |= held_;
  held_.reset();
  for (Touch& t : touches_)
    if (!Finished(t.phase)) t.phase = TouchPhase::Canceled;
}

void Input::Apply(const TextEvent& e) {
  text_ += pendingText_[e.index];
}

Touch* Input::ActiveTouch(int32_t fingerId) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [fingerId](const Touch& t) {
    // Finished touches are skipped, so a finger that lifts and lands again within one frame gets a
    // second entry.
    return t.fingerId == fingerId && !Finished(t.phase);
  });
  return it == touches_.end() ? nullptr : &*it;
}

bool Input::Flag(const std::bitset<kCodes>& bits, KeyCode code) const {
  const auto c = static_cast<int32_t>(code);
  return c > 0 && c < kKeyCodeLimit && bits[static_cast<size_t>(c)];
}

bool Input::GetKey(KeyCode code) const {
  return Flag(held_, code);
}
bool Input::GetKeyDown(KeyCode code) const {
  return Flag(down_, code);
}
bool Input::GetKeyUp(KeyCode code) const {
  return Flag(up_, code);
}

int Input::KeyPresses(KeyCode code) const {
  for (const auto& [key, count] : presses_)
    if (key == code) return count;
  return 0;
}

void Input::CountPress(KeyCode code) {
  for (auto& [key, count] : presses_)
    if (key == code) {
      ++count;
      return;
    }
  presses_.emplace_back(code, 1);
}

bool Input::GetMouseButton(int button) const {
  return ValidButton(button) && GetKey(MouseKey(button));
}
bool Input::GetMouseButtonDown(int button) const {
  return ValidButton(button) && GetKeyDown(MouseKey(button));
}
bool Input::GetMouseButtonUp(int button) const {
  return ValidButton(button) && GetKeyUp(MouseKey(button));
}

Touch Input::GetTouch(int index) const {
  // A bad index gives a default Touch.
  if (index < 0 || index >= touchCount()) return Touch{};
  return touches_[static_cast<size_t>(index)];
}

}  // namespace hollow

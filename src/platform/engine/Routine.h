#pragma once
// Timed routines: C++20 coroutines that wait on game time, real time, the next
// frame or a condition between their steps.
//
//   Routine DayRoutine() {
//     co_await Seconds(1);
//     ...
//     co_await Until([this] { return ready; });
//   }
//   StartRoutine(DayRoutine());
//
// A routine is resumed by its World once a frame, after the frame updates, and
// ends with its behaviour or when the behaviour's object is deactivated.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace hollow {

/// Wait this many seconds of game time (follows the time scale; scale 0 pauses).
struct Seconds {
  float seconds;
};
/// Wait this many seconds of real time.
struct RealSeconds {
  float seconds;
};
/// Wait until the next frame.
struct NextFrame {};
/// Wait until the predicate holds; it is asked once a frame.
struct Until {
  std::function<bool()> predicate;
};

class Routine {
 public:
  enum class WaitKind : uint8_t { Frame, GameTime, RealTime, Until };

  struct promise_type {
    WaitKind wait = WaitKind::Frame;
    float seconds = 0;
    std::function<bool()> predicate;
    bool failed = false;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { failed = true; }

    std::suspend_always await_transform(Seconds s) {
      wait = WaitKind::GameTime;
      seconds = s.seconds;
      return {};
    }
    std::suspend_always await_transform(RealSeconds s) {
      wait = WaitKind::RealTime;
      seconds = s.seconds;
      return {};
    }
    std::suspend_always await_transform(NextFrame) {
      wait = WaitKind::Frame;
      return {};
    }
    std::suspend_always await_transform(Until u) {
      wait = WaitKind::Until;
      predicate = std::move(u.predicate);
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, nullptr);
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  /// Hands the coroutine frame over to the scheduler.
  Handle release() { return std::exchange(handle_, nullptr); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

/// Names a started routine so that it can be stopped; empty when the start failed.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

}  // namespace hollow

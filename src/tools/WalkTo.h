#pragma once
// Walks a character to a target over the navigation mesh the way a player's thumbs
// would: each frame it says where to hold the movement stick and how far to turn the
// view, and never moves anything itself. The goal is the reachable point nearest the
// target; the walk has arrived within kArriveDistance of it. The path is planned again
// every kReplanSeconds, so a moving target or a push off the path is followed.
//
//   WalkTo walk(target, 30);
//   if (walk.Start(mesh, feet) == WalkTo::Outcome::Walking)
//     each frame: WalkTo::Controls c = walk.Steer(mesh, feet, yaw, dt); ... walk.outcome()

#include <cstdint>

#include "platform/engine/Math.h"
#include "platform/nav/NavMesh.h"

namespace hollow {

class WalkTo {
 public:
  static constexpr float kArriveDistance = 1;  ///< metres from the goal that count as there
  static constexpr float kReach = 4;           ///< metres from the target the goal may lie at most
  static constexpr float kReplanSeconds = 0.5f;
  static constexpr double kDefaultLimit = 30;  ///< seconds

  enum class Outcome : uint8_t {
    Walking,
    Arrived,
    Unreachable,  ///< no walkable point near the target, or the feet are off the mesh
    Timeout,      ///< not there within the limit
  };

  /// What the thumbs do this frame.
  struct Controls {
    Vec2 stick{0, 0};  ///< the movement stick, (right, forward) relative to the body, on the
                       ///< unit circle while walking, zero once the walk is over
    float turn = 0;    ///< degrees to turn the body this frame; positive turns right
  };

  WalkTo(Vec3 target, double limitSeconds) : target_(target), limit_(limitSeconds) {}

  /// A target that moves (the monster) is followed from the next plan on.
  void SetTarget(Vec3 target) { target_ = target; }
  /// Plans the first path for feet at `feet`: Walking, Arrived (already there) or
  /// Unreachable.
  Outcome Start(const NavMesh& mesh, Vec3 feet);
  /// One frame of `dt` seconds for feet at `feet` on a body facing `yaw` degrees (0 along
  /// +z, positive toward +x). Ends the walk once it is there or its time is up.
  Controls Steer(const NavMesh& mesh, Vec3 feet, float yaw, float dt);
  /// Counts `dt` seconds against the limit while there is no character to steer.
  void Wait(float dt);

  Outcome outcome() const { return outcome_; }
  bool walking() const { return outcome_ == Outcome::Walking; }
  /// The reachable point nearest the target, as last planned.
  Vec3 goal() const { return goal_; }
  const NavPath& path() const { return path_; }
  double elapsed() const { return elapsed_; }

  /// "walking", "arrived", "unreachable" or "timeout".
  static const char* OutcomeName(Outcome outcome);

 private:
  bool Plan(const NavMesh& mesh, Vec3 feet);
  bool There(Vec3 feet) const;

  Vec3 target_;
  double limit_;
  double elapsed_ = 0;
  float sincePlan_ = 0;
  Vec3 goal_{0};
  NavPath path_;
  size_t next_ = 0;  // the corner being walked to
  Outcome outcome_ = Outcome::Walking;
};

}  // namespace hollow

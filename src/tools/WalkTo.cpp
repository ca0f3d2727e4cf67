#include "tools/WalkTo.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace hollow {
namespace {

constexpr float kCornerReach = 0.3f;  // metres: a corner this near is passed
// How fast the view follows the way, per second: a gentle thumb, so that the turn,
// which shows a frame or two later, never overshoots.
constexpr float kTurnRate = 6;

float Wrap180(float degrees) {
  float r = std::fmod(degrees + 180.0f, 360.0f);
  if (r < 0) r += 360.0f;
  return r - 180.0f;
}

}  // namespace

const char* WalkTo::OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Walking:
      return "walking";
    case Outcome::Arrived:
      return "arrived";
    case Outcome::Unreachable:
      return "unreachable";
    case Outcome::Timeout:
      return "timeout";
  }
  return "walking";
}

bool WalkTo::Plan(const NavMesh& mesh, Vec3 feet) {
  sincePlan_ = 0;
  std::optional<Vec3> near = mesh.SamplePosition(target_, kReach);
  if (!near) return false;
  NavPath path = mesh.CalculatePath(feet, *near);
  if (path.status == NavPathStatus::Invalid || path.corners.empty()) return false;
  path_ = std::move(path);
  // A partial path ends at the reachable point nearest the target.
  goal_ = path_.corners.back();
  next_ = std::min<size_t>(1, path_.corners.size() - 1);
  return true;
}

bool WalkTo::There(Vec3 feet) const {
  return glm::distance(feet, goal_) <= kArriveDistance;
}

WalkTo::Outcome WalkTo::Start(const NavMesh& mesh, Vec3 feet) {
  if (!Plan(mesh, feet))
    outcome_ = Outcome::Unreachable;
  else if (There(feet))
    outcome_ = Outcome::Arrived;
  else
    outcome_ = Outcome::Walking;
  return outcome_;
}

void WalkTo::Wait(float dt) {
  if (!walking()) return;
  elapsed_ += dt;
  if (elapsed_ >= limit_) outcome_ = Outcome::Timeout;
}

WalkTo::Controls WalkTo::Steer(const NavMesh& mesh, Vec3 feet, float yaw, float dt) {
  if (!walking()) return {};
  elapsed_ += dt;
  sincePlan_ += dt;
  // A failed plan (the feet a moment off the mesh) keeps the path there was.
  if (sincePlan_ >= kReplanSeconds) Plan(mesh, feet);
  if (There(feet)) {
    outcome_ = Outcome::Arrived;
    return {};
  }
  if (elapsed_ >= limit_) {
    outcome_ = Outcome::Timeout;
    return {};
  }
  const std::vector<Vec3>& corners = path_.corners;
  auto flat = [&](Vec3 corner) { return Vec3(corner.x - feet.x, 0, corner.z - feet.z); };
  while (next_ + 1 < corners.size() && glm::length(flat(corners[next_])) < kCornerReach) ++next_;
  Vec3 way = flat(corners[next_]);
  if (glm::length(way) < 1e-3f) return {};
  float error = Wrap180(std::atan2(way.x, way.z) * math::kRad2Deg - yaw) * math::kDeg2Rad;
  Controls c;
  // The stick points along the way whatever the body faces; the view follows it.
  c.stick = {std::sin(error), std::cos(error)};
  c.turn = error * math::kRad2Deg * std::min(1.0f, dt * kTurnRate);
  return c;
}

}  // namespace hollow

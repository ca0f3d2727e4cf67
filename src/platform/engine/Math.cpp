/*
 * Rotation, angle and easing helpers built on glm. Public angles are in degrees and are converted
 * only around the trigonometric calls. Most of the care goes into degenerate input: near-zero
 * lengths are caught before a division, and cosines are clamped before acos or asin, where
 * rounding past 1 would give NaN.
 */
#include "platform/engine/Math.h"

#include <algorithm>
#include <cmath>

namespace hollow::math {

Quat AngleAxis(float degrees, Vec3 axis) {
  float len = glm::length(axis);
  if (len < 1e-8f) return Identity();
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat Euler(float x, float y, float z) {
  return AngleAxis(y, Up()) * AngleAxis(x, Right()) * AngleAxis(z, Forward());
}

static float Wrap360(float deg) {
  // fmod keeps the sign, so -90 becomes 270. A tiny negative plus 360 can round to exactly 360,
  // which the last test brings back to 0.
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

Vec3 EulerAngles(Quat q) {
  // Matrix of R = Ry * Rx * Rz; m[col][row] in glm.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // In Ry * Rx * Rz this entry is -sin(x), so pitch comes out alone, within -90..90 before
  // wrapping.
  float sx = -m[2][1];  // row 1, col 2
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Near a pitch of 90 degrees either way cos(x) vanishes, and both arguments of each atan2 below
  // would be close to zero.
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put the whole turn into yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  float len = glm::length(forward);
  if (len < 1e-8f) return Identity();
  Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  // The cross product vanishes when up is parallel to forward, or is zero itself; the replacement
  // axis is chosen so that it is not parallel to f.
  if (glm::length(r) < 1e-6f) {
    // Looking straight along up: any right will do.
    r = glm::cross(std::abs(f.z) < 0.9f ? Forward() : Right(), f);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  // The columns are the images of the X, Y and Z axes, hence right, up, forward.
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

float Angle(Quat a, Quat b) {
  // q and -q are the same rotation, so the sign of the dot is dropped. A quarter turn gives a dot
  // of about 0.707, an acos of 45 degrees, doubled to 90.
  float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
  d = std::min(d, 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

float Angle(Vec3 a, Vec3 b) {
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-8f || lb < 1e-8f) return 0;
  float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
  return std::acos(c) * kRad2Deg;
}

Quat Slerp(Quat a, Quat b, float t) {
  return glm::slerp(a, b, Clamp01(t));
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle < 1e-5f) return to;
  // The step becomes a fraction of the whole angle: 30 degrees out of 90 is t = 1/3. The early
  // return above avoids dividing by zero.
  return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float Clamp(float v, float lo, float hi) {
  return std::max(lo, std::min(hi, v));
}
float Clamp01(float v) {
  return Clamp(v, 0, 1);
}
float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance) {
  Vec3 d = target - current;
  float len = glm::length(d);
  // Also returns when the target is within reach, so the step cannot pass it.
  if (len <= maxDistance || len < 1e-8f) return target;
  return current + d / len * maxDistance;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  // Polynomial approximation of e^-x; at x = 1 it gives about 0.368.
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float out = target + (change + temp) * exp;
  // Never overshoot the target.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

float Distance(Vec3 a, Vec3 b) {
  return glm::length(a - b);
}
float Magnitude(Vec3 v) {
  return glm::length(v);
}

Vec3 Normalized(Vec3 v) {
  float len = glm::length(v);
  return len < 1e-5f ? Vec3(0) : v / len;
}

bool Approximately(float a, float b, float epsilon) {
  // The tolerance is absolute and does not grow with the size of the values.
  return std::abs(a - b) <= epsilon;
}

}  // namespace hollow::math

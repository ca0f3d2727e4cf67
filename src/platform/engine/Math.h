#pragma once
// Vectors and rotations of the game world. Y is up, Z is forward, X is right;
// a positive yaw turns forward toward right. Angles in public helpers are degrees.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hollow {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;  // stored w, x, y, z; construct with Quat(w, x, y, z)

namespace math {

inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

inline Vec3 Forward() {
  return {0, 0, 1};
}
inline Vec3 Up() {
  return {0, 1, 0};
}
inline Vec3 Right() {
  return {1, 0, 0};
}
inline Quat Identity() {
  return Quat(1, 0, 0, 0);
}

/// Rotation by `degrees` about `axis` (need not be normalised; a zero axis gives identity).
Quat AngleAxis(float degrees, Vec3 axis);
/// Rotation from Euler angles in degrees, applied about Z, then X, then Y.
Quat Euler(float x, float y, float z);
inline Quat Euler(Vec3 degrees) {
  return Euler(degrees.x, degrees.y, degrees.z);
}
/// Euler angles in degrees, each in [0, 360), that Euler() turns back into `q`.
Vec3 EulerAngles(Quat q);
/// Rotation that looks along `forward` with `up` as near to up as it can; identity for a zero
/// vector.
Quat LookRotation(Vec3 forward, Vec3 up = Up());
/// Angle in degrees between two rotations.
float Angle(Quat a, Quat b);
/// Angle in degrees between two vectors; 0 when either is zero.
float Angle(Vec3 a, Vec3 b);
Quat Slerp(Quat a, Quat b, float t);
Quat RotateTowards(Quat from, Quat to, float maxDegrees);

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance);
/// Damped approach of `current` to `target` taking about `smoothTime` seconds; keeps
/// its velocity in `velocity` between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);
float Distance(Vec3 a, Vec3 b);
float Magnitude(Vec3 v);
/// `v` scaled to length 1, or zero when it is (nearly) zero.
Vec3 Normalized(Vec3 v);
bool Approximately(float a, float b, float epsilon = 1e-5f);

}  // namespace math
}  // namespace hollow

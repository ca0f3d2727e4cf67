#pragma once
// The capsule mover of a walking character. The capsule stands upright whatever the
// object's rotation; by default the object's origin is the capsule's middle (a
// 2-unit capsule then reaches 1 unit below the origin). Move sweeps it through static
// and kinematic geometry and other characters, sliding along what it meets, stepping
// onto steps up to `stepOffset` and refusing slopes steeper than `slopeLimit`. It keeps
// `skinWidth` away from everything it stands on or walks along. It passes through
// dynamic bodies (they are pushed away by the capsule) and ignores colliders on its own
// object and descendants. As a collider it is hit by queries, reports triggers, and is
// never a trigger itself (`isTrigger` is ignored). Gravity is the caller's business.

#include "platform/physics/Collider.h"

namespace hollow {

enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<int>(a) & static_cast<int>(b));
}
inline CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) {
  return a = a | b;
}
/// True when any of `which` is set in `flags`.
constexpr bool HasAny(CollisionFlags flags, CollisionFlags which) {
  return (static_cast<int>(flags) & static_cast<int>(which)) != 0;
}

class CharacterController : public Collider {
  HOLLOW_COMPONENT(CharacterController, Collider)

 public:
  float height = 2;         // end to end, caps included, before scale; at least 2 * radius counts
  float radius = 0.5f;      // before scale (the larger of the x and z scales)
  Vec3 center{0};           // local offset of the capsule's middle from the object's origin
  float slopeLimit = 45;    // degrees; steeper ground is a wall
  float stepOffset = 0.3f;  // highest step climbed without jumping, metres
  float skinWidth = 0.08f;  // gap kept to geometry, metres

  /// Moves by `motion` (world metres) as far as the geometry allows, and moves the
  /// object with it. Returns where the capsule touched on the way. Logged and ignored
  /// while the controller is disabled or its object inactive, or when not finite.
  CollisionFlags Move(Vec3 motion);

  /// Touching ground below during the last Move.
  bool isGrounded() const { return grounded_; }
  /// The real displacement of the last Move divided by the time step it ran in.
  Vec3 velocity() const { return velocity_; }
  /// What the last Move touched.
  CollisionFlags collisionFlags() const { return flags_; }

  ColliderShape shape() const override;

 protected:
  void OnEnable() override;

 private:
  bool grounded_ = false;
  bool warnedInactive_ = false;
  Vec3 velocity_{0};
  CollisionFlags flags_ = CollisionFlags::None;
};

}  // namespace hollow

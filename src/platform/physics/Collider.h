#pragma once
// The base of every collision volume. A collider takes part in physics while it is
// enabled and its object is active. It moves with the nearest Rigidbody on its object
// or an ancestor, and is static geometry when there is none or that one is disabled.
// It collides and is found by queries on its object's layer, read live, and is scaled
// by its object's world scale. Its fields are read before every step and query.

#include <cstdint>

#include "platform/engine/Behaviour.h"

namespace hollow {

class Rigidbody;
class PhysicsWorld;
namespace physics {
struct ColliderRecord;
}

/// What a collider asks the physics world to build, in the collider's own frame
/// before its object's scale.
struct ColliderShape {
  enum class Kind : uint8_t { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vec3 center{0};         // offset from the object's origin, in its local axes
  Vec3 size{1};           // box: full edge lengths
  float radius = 0.5f;    // sphere and capsule
  float height = 2;       // capsule: end to end, caps included
  int direction = 1;      // capsule axis: 0 X, 1 Y, 2 Z
  uint64_t revision = 0;  // mesh: changes with its data
  bool operator==(const ColliderShape&) const = default;
};

class Collider : public Behaviour {
  HOLLOW_COMPONENT(Collider, Behaviour)

 public:
  /// A trigger reports overlaps (OnTriggerEnter/Exit) and blocks nothing.
  bool isTrigger = false;

  /// The body this collider moves with, or nullptr for static geometry. Valid until
  /// that body goes.
  Rigidbody* attachedRigidbody() const;

  /// The shape the fields describe; read by the physics world before each step and query.
  virtual ColliderShape shape() const = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  physics::ColliderRecord* record_ = nullptr;  // owned by the PhysicsWorld while enabled
};

}  // namespace hollow

#pragma once
// A capsule collision volume along one of its object's axes. The radius scales with
// the larger of the two other axes, the height with the capsule's own axis.

#include "platform/physics/Collider.h"

namespace hollow {

class CapsuleCollider : public Collider {
  HOLLOW_COMPONENT(CapsuleCollider, Collider)

 public:
  enum class Direction : int { X = 0, Y = 1, Z = 2 };

  Vec3 center{0};       // local offset of the capsule's middle
  float radius = 0.5f;  // before the object's scale
  float height = 2;     // end to end, caps included; at least 2 * radius counts
  Direction direction = Direction::Y;

  ColliderShape shape() const override;
};

}  // namespace hollow

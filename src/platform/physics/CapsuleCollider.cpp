/*
 * Registers the capsule's dimensions and axis as named fields and copies them, unscaled, into a
 * shape description.
 */
#include "platform/physics/CapsuleCollider.h"

namespace hollow {

HOLLOW_TYPE(CapsuleCollider) {
  t.Field("center", &CapsuleCollider::center)
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
}

ColliderShape CapsuleCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  // The shape takes the axis as a number, so the enumerators must stay X 0, Y 1, Z 2.
  s.direction = static_cast<int>(direction);
  return s;
}

}  // namespace hollow

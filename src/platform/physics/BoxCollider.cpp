/*
 * Registers the box's centre and size as named fields and copies them, unscaled, into a shape
 * description.
 */
#include "platform/physics/BoxCollider.h"

namespace hollow {

HOLLOW_TYPE(BoxCollider) {
  t.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
}

ColliderShape BoxCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center;
  s.size = size;
  return s;
}

}  // namespace hollow

/*
 * Hands the sphere's centre and radius, unscaled and in local space, to its callers as a
 * ColliderShape.
 */
#include "platform/physics/SphereCollider.h"

namespace hollow {

HOLLOW_TYPE(SphereCollider) {
  t.Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
}

ColliderShape SphereCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

}  // namespace hollow

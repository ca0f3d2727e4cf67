#pragma once
// A sphere collision volume; a non-uniform scale takes its largest axis.

#include "platform/physics/Collider.h"

namespace hollow {

class SphereCollider : public Collider {
  HOLLOW_COMPONENT(SphereCollider, Collider)

 public:
  Vec3 center{0};       // local offset of the sphere's middle
  float radius = 0.5f;  // before the object's scale

  ColliderShape shape() const override;
};

}  // namespace hollow

#pragma once
// A box collision volume, aligned with its object's axes.

#include "platform/physics/Collider.h"

namespace hollow {

class BoxCollider : public Collider {
  HOLLOW_COMPONENT(BoxCollider, Collider)

 public:
  Vec3 center{0};  // local offset of the box's middle
  Vec3 size{1};    // full edge lengths before the object's scale

  ColliderShape shape() const override;
};

}  // namespace hollow

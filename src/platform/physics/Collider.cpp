/*
 * Registers a collider with the physics world while it is enabled and works out which body, if
 * any, it moves with.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/CharacterController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace hollow {

HOLLOW_TYPE(Collider) {
  t.Field("isTrigger", &Collider::isTrigger);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (dynamic_cast<const CharacterController*>(this) || dynamic_cast<const MeshCollider*>(this))
    return nullptr;
  // The nearest Rigidbody decides: a disabled one on the parent gives nullptr even when the
  // grandparent has an enabled one.
  for (const Transform* t = transform(); t; t = t->parent())
    if (Rigidbody* rb = t->object()->GetComponent<Rigidbody>())
      return rb->isActiveAndEnabled() ? rb : nullptr;
  return nullptr;
}

void Collider::OnEnable() {
  PhysicsWorld::Of(*world()).AddCollider(this);
}

void Collider::OnDisable() {
  if (auto* physics = world()->system<PhysicsWorld>()) physics->RemoveCollider(this);
}

}  // namespace hollow

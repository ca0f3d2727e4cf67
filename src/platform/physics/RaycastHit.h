#pragma once
// What a ray or sphere cast found. The pointers stay valid until the end of the
// frame in which the hit was made; keep a Ref to hold one longer.

#include "platform/engine/Object.h"

namespace hollow {

class Collider;
class Rigidbody;

struct RaycastHit {
  Vec3 point{0};                   // where the ray (or the swept sphere) touched, world
  Vec3 normal{0};                  // surface normal there, facing the caster
  float distance = 0;              // from the origin along the direction, metres
  Collider* collider = nullptr;    // what was hit
  Rigidbody* rigidbody = nullptr;  // the body the collider moves with, if any
  Object* object = nullptr;        // the body's object when there is a body, else the collider's

  Transform* transform() const { return object ? object->transform() : nullptr; }
};

}  // namespace hollow

#pragma once
// What OnCollisionEnter and OnCollisionExit receive: the other side of a contact,
// seen from the receiving collider. Valid for the call only.

#include <vector>

#include "platform/engine/Object.h"

namespace hollow {

class Collider;
class Rigidbody;

struct ContactPoint {
  Vec3 point{0};         // world, halfway between the two surfaces
  Vec3 normal{0};        // from the other collider towards this one
  float separation = 0;  // negative when the two overlap, metres
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  Collider* collider = nullptr;        // the other collider
  Rigidbody* rigidbody = nullptr;      // the body it moves with, if any
  Object* object = nullptr;            // that body's object, else the collider's
  std::vector<ContactPoint> contacts;  // empty on exit
  Vec3 relativeVelocity{0};            // the other side's velocity minus this side's, m/s
};

}  // namespace hollow

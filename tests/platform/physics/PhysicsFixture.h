#pragma once
// A World with physics, and helpers that build the few shapes the physics tests
// need. ContactLog writes every contact callback its object hears.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collision.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace hollow::test {

class ContactLog : public Behaviour {
  HOLLOW_COMPONENT(ContactLog, Behaviour)

 public:
  /// "enter Other", "exit Other", "hit Other", "left Other", in the order heard.
  std::vector<std::string> events;
  std::vector<Collision> collisions;  // every OnCollisionEnter
  std::function<void(Collider*)> onTriggerEnter;

  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;
  void OnCollisionEnter(const Collision& c) override;
  void OnCollisionExit(const Collision& c) override;
};

class PhysicsTest : public ::testing::Test {
 protected:
  World world;
  World::Scope scope{&world};

  /// A static box; `size` in metres.
  BoxCollider* Box(const std::string& name, Vec3 position, Vec3 size, int layer = 0);
  SphereCollider* Sphere(const std::string& name, Vec3 position, float radius);
  /// A body with a box collider on its object.
  Rigidbody* DynamicBox(const std::string& name, Vec3 position, Vec3 size, float mass = 1);
  /// A character standing with its feet (skin included) on the floor top y = 0 at `feet`.
  CharacterController* Character(const std::string& name, Vec3 feet);
  /// A floor whose top is at y = 0.
  BoxCollider* Floor(int layer = 0);

  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.02f);
  }
  /// Moves the character each physics step by `perStep` plus a downward pull.
  void Walk(CharacterController* cc, Vec3 perStep, int steps);
};

}  // namespace hollow::test

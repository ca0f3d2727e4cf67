/*
 * Builds the objects the physics tests share and records what their colliders report. The shape
 * helpers create an object in the fixture's world, add its component and return that component,
 * while DynamicBox and Floor build on Box. ContactLog turns callbacks into short text lines in the
 * order they arrive, which tests compare as whole lists.
 */
#include "PhysicsFixture.h"

namespace hollow::test {

HOLLOW_TYPE(ContactLog) {}

void ContactLog::OnTriggerEnter(Collider* other) {
  // Recorded before the hook runs, so the line stands even if the hook switches this object off.
  events.push_back("enter " + other->object()->name());
  if (onTriggerEnter) onTriggerEnter(other);
}
void ContactLog::OnTriggerExit(Collider* other) {
  events.push_back("exit " + other->object()->name());
}
void ContactLog::OnCollisionEnter(const Collision& c) {
  events.push_back("hit " + c.collider->object()->name());
  collisions.push_back(c);
}
void ContactLog::OnCollisionExit(const Collision& c) {
  events.push_back("left " + c.collider->object()->name());
}

BoxCollider* PhysicsTest::Box(const std::string& name, Vec3 position, Vec3 size, int layer) {
  Object* o = world.CreateObject(name);
  o->setLayer(layer);
  o->transform()->setPosition(position);
  auto* box = o->AddComponent<BoxCollider>();
  box->size = size;
  return box;
}

SphereCollider* PhysicsTest::Sphere(const std::string& name, Vec3 position, float radius) {
  Object* o = world.CreateObject(name);
  o->transform()->setPosition(position);
  auto* s = o->AddComponent<SphereCollider>();
  s->radius = radius;
  return s;
}

Rigidbody* PhysicsTest::DynamicBox(const std::string& name, Vec3 position, Vec3 size, float mass) {
  BoxCollider* box = Box(name, position, size);
  auto* rb = box->object()->AddComponent<Rigidbody>();
  rb->mass = mass;
  return rb;
}

CharacterController* PhysicsTest::Character(const std::string& name, Vec3 feet) {
  Object* o = world.CreateObject(name);
  // Added before the position is set, because the centre is worked out from the component's own
  // height and skinWidth.
  auto* cc = o->AddComponent<CharacterController>();
  o->transform()->setPosition(feet + Vec3(0, cc->height * 0.5f + cc->skinWidth, 0));
  return cc;
}

BoxCollider* PhysicsTest::Floor(int layer) {
  return Box("Floor", Vec3(0, -0.5f, 0), Vec3(100, 1, 100), layer);
}

void PhysicsTest::Walk(CharacterController* cc, Vec3 perStep, int steps) {
  for (int i = 0; i < steps; ++i) {
    // The drop keeps the character pressed to the floor, and stepping after each move lets
    // triggers notice it along the way.
    cc->Move(perStep + Vec3(0, -0.2f, 0));
    world.Step(0.02f);
  }
}

}  // namespace hollow::test

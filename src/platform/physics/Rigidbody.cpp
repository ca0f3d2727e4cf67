/*
 * Fronts a Bullet body through `record_`, which the PhysicsWorld owns and which is null while the
 * body is not simulated. Getters read Bullet's state directly and fall back to zero or the
 * transform without a record. Velocity setters, forces and Sleep go through Current() first, so a
 * field changed a moment ago already counts. MovePosition and MoveRotation, while simulated, only
 * leave a target in the record for the next step.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>
#include <cstdio>

#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/PhysicsWorld.h"

namespace hollow {

using namespace physics;

HOLLOW_TYPE(Rigidbody) {
  t.Field("mass", &Rigidbody::mass)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("collisionDetection", &Rigidbody::collisionDetection)
      .Field("interpolation", &Rigidbody::interpolation);
  t.Operation("Sleep", &Rigidbody::Sleep).Operation("WakeUp", &Rigidbody::WakeUp);
}

namespace {
// Vets caller input: a NaN or infinity handed to Bullet would spread through its simulation, so it
// is logged and the call dropped.
bool Usable(const Rigidbody& rb, Vec3 v, const char* what) {
  if (Finite(v)) return true;
  char buf[128];
  std::snprintf(buf, sizeof buf, ": %s (%g, %g, %g) is not finite; ignored", what, v.x, v.y, v.z);
  rb.log().Error(rb.describe() + buf);
  return false;
}
}  // namespace

BodyRecord* Rigidbody::Current() {
  // Fields set since the last step count for what follows.
  if (record_) PhysicsWorld::Of(*world()).ApplyBodySettings(*record_);
  return record_;
}

void Rigidbody::OnEnable() {
  PhysicsWorld::Of(*world()).AddBody(this);
}

void Rigidbody::OnDisable() {
  // Looks the system up instead of calling Of, which would make a PhysicsWorld just to leave it.
  if (auto* physics = world()->system<PhysicsWorld>()) physics->RemoveBody(this);
}

Vec3 Rigidbody::velocity() const {
  return record_ ? FromBt(record_->body->getLinearVelocity()) : Vec3(0);
}

void Rigidbody::setVelocity(Vec3 v) {
  if (!Current() || !Usable(*this, v, "velocity")) return;
  record_->body->setLinearVelocity(ToBt(v));
  // Bullet does not integrate a sleeping body, so without this a new velocity would have no
  // effect.
  if (!record_->kinematic) record_->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  return record_ ? FromBt(record_->body->getAngularVelocity()) : Vec3(0);
}

void Rigidbody::setAngularVelocity(Vec3 w) {
  if (!Current() || !Usable(*this, w, "angular velocity")) return;
  record_->body->setAngularVelocity(ToBt(w));
  if (!record_->kinematic) record_->body->activate(true);
}

Vec3 Rigidbody::position() const {
  if (!record_) return transform()->position();
  Pose p = FromBt(record_->body->getWorldTransform());
  // Bullet keeps its transform at the centre of mass, so the rotated offset is taken off to find
  // the object's origin: centre at (0, 5, 0), com (0, 1, 0) and no rotation give (0, 4, 0).
  return p.position - p.rotation * record_->com;
}

Quat Rigidbody::rotation() const {
  if (!record_) return transform()->rotation();
  return FromBt(record_->body->getWorldTransform().getRotation());
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (!Current() || record_->kinematic || !Usable(*this, force, "force")) return;
  btRigidBody& b = *record_->body;
  switch (mode) {
    case ForceMode::Force:
      b.applyCentralForce(ToBt(force));
      break;
    case ForceMode::Acceleration:
      // Bullet divides by the mass again in the step: 3 m/s² on 2 kg is applied as 6 N.
      b.applyCentralForce(ToBt(force * record_->mass));
      break;
    case ForceMode::Impulse:
      b.applyCentralImpulse(ToBt(force));
      break;
    case ForceMode::VelocityChange:
      b.setLinearVelocity(b.getLinearVelocity() + ToBt(force));
      break;
  }
  b.activate(true);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (!Current() || record_->kinematic || !Usable(*this, torque, "torque")) return;
  btRigidBody& b = *record_->body;
  switch (mode) {
    case ForceMode::Force:
      b.applyTorque(ToBt(torque));
      break;
    case ForceMode::Acceleration:
      // Turned straight into a velocity change, which needs no inertia tensor: 10 rad/s² with a
      // 0.02 s step adds 0.2 rad/s.
      b.setAngularVelocity(b.getAngularVelocity() + ToBt(torque * time().fixedDeltaTime));
      break;
    case ForceMode::Impulse:
      b.applyTorqueImpulse(ToBt(torque));
      break;
    case ForceMode::VelocityChange:
      b.setAngularVelocity(b.getAngularVelocity() + ToBt(torque));
      break;
  }
  b.activate(true);
}

void Rigidbody::MovePosition(Vec3 p) {
  if (!Usable(*this, p, "position")) return;
  if (!record_) {
    transform()->setPosition(p);
    return;
  }
  // A second call before the step replaces the first.
  record_->movePosition = p;
}

void Rigidbody::MoveRotation(Quat q) {
  if (!std::isfinite(q.w) || !Usable(*this, Vec3(q.x, q.y, q.z), "rotation")) return;
  q = glm::normalize(q);
  if (!record_) {
    transform()->setRotation(q);
    return;
  }
  record_->moveRotation = q;
}

void Rigidbody::Sleep() {
  if (!Current() || record_->kinematic) return;
  btRigidBody& b = *record_->body;
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (record_) record_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  return record_ && record_->body->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace hollow

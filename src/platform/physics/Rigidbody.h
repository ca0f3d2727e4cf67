#pragma once
// A simulated body. The enabled colliders on its object and its descendants (down to
// the next Rigidbody) form one compound body. A dynamic body moves its object; a
// kinematic one follows its object's transform, or MovePosition, and pushes dynamic
// bodies out of its way. The fields are read before every step, so changing one at
// run time takes effect at the next step.

#include "platform/engine/Behaviour.h"

namespace hollow {

class PhysicsWorld;
namespace physics {
struct BodyRecord;
}

enum class ForceMode : int {
  Force = 0,           // newtons, spread over the step
  Acceleration = 1,    // m/s², spread over the step, mass ignored
  Impulse = 2,         // newton-seconds, at once
  VelocityChange = 3,  // m/s, at once, mass ignored
};

enum class CollisionDetectionMode : int {
  Discrete = 0,    // contacts at step positions only; a fast small body may pass a thin wall
  Continuous = 1,  // the body's path is swept against other geometry
};

enum class RigidbodyInterpolation : int {
  None = 0,         // the transform shows the pose of the last step
  Interpolate = 1,  // the transform is blended between the last two steps (one step behind)
};

class Rigidbody : public Behaviour {
  HOLLOW_COMPONENT(Rigidbody, Behaviour)

 public:
  float mass = 1;            // kilograms; must be positive
  bool isKinematic = false;  // moved by its transform or MovePosition, not by forces
  bool useGravity = true;
  float drag = 0;             // linear damping per second, 0 = none
  float angularDrag = 0.05f;  // angular damping per second
  CollisionDetectionMode collisionDetection = CollisionDetectionMode::Discrete;
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;

  /// Linear velocity in m/s; zero while the body is not simulated.
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  /// Angular velocity in radians per second, world axes.
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 w);

  /// Pose of the object's origin as of the last step (or the last teleport).
  Vec3 position() const;
  Quat rotation() const;

  /// Applies a force at the centre of mass; see ForceMode for units. Wakes the body.
  /// Ignored on a kinematic body, and logged when not finite.
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  /// Applies a torque about the centre of mass (N·m, or N·m·s, or rad/s for the
  /// instant modes).
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  /// Moves the body there in the next step: a kinematic body travels (and pushes what
  /// is in the way), a dynamic body is put there.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);

  /// Stops the body until something touches it or WakeUp is called.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  /// The record with the fields applied; nullptr while not simulated.
  physics::BodyRecord* Current();
  physics::BodyRecord* record_ = nullptr;  // owned by the PhysicsWorld while enabled
};

}  // namespace hollow

#pragma once
// A ball joint with a twist limit and an elliptic swing cone, for ragdoll limbs. It
// joins the Rigidbody on its own object to `connectedBody` (or to a fixed point in
// the world when that was never set) at `anchor`. The bodies keep the relative pose
// they have when the joint forms (anchor and axes are read then; the limits every
// step); bodies joined by it collide with each other only while `enableCollision` is
// set. The joint goes with either body and forms again when both are back.

#include "platform/engine/Behaviour.h"

namespace hollow {

class Rigidbody;
namespace physics {
struct JointRecord;
}

class CharacterJoint : public Behaviour {
  HOLLOW_COMPONENT(CharacterJoint, Behaviour)

 public:
  Ref<Rigidbody> connectedBody;
  Vec3 anchor{0};           // local point of this object where the bodies meet
  Vec3 axis{1, 0, 0};       // local twist axis
  Vec3 swingAxis{0, 1, 0};  // local axis of the first swing limit
  // Twist: this body's turn about `axis` relative to the connected body, right-handed.
  float lowTwistLimit = -20;  // degrees
  float highTwistLimit = 70;  // degrees
  float swing1Limit = 40;     // degrees about `swingAxis`, 0..177
  float swing2Limit = 40;     // degrees about the third axis, 0..177

  /// The two bodies collide with each other; read every step.
  bool enableCollision = false;

  /// True while the joint holds two bodies (or a body and the world).
  bool isFormed() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  physics::JointRecord* record_ = nullptr;  // owned by the PhysicsWorld while enabled
};

}  // namespace hollow

/*
 * Publishes the joint's fields by name and ties the joint to the physics world, which is handed it
 * on enabling and told to drop it on disabling.
 */
#include "platform/physics/CharacterJoint.h"

#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/PhysicsWorld.h"

namespace hollow {

using namespace physics;

HOLLOW_TYPE(CharacterJoint) {
  t.Field("connectedBody", &CharacterJoint::connectedBody)
      .Field("anchor", &CharacterJoint::anchor)
      .Field("axis", &CharacterJoint::axis)
      .Field("swingAxis", &CharacterJoint::swingAxis)
      .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
      .Field("highTwistLimit", &CharacterJoint::highTwistLimit)
      .Field("swing1Limit", &CharacterJoint::swing1Limit)
      .Field("swing2Limit", &CharacterJoint::swing2Limit)
      .Field("enableCollision", &CharacterJoint::enableCollision);
}

// False while there is no record or the record holds no constraint, so an enabled joint may still
// be unformed.
bool CharacterJoint::isFormed() const {
  return record_ && record_->constraint;
}

void CharacterJoint::OnEnable() {
  PhysicsWorld::Of(*world()).AddJoint(this);
}

void CharacterJoint::OnDisable() {
  if (auto* physics = world()->system<PhysicsWorld>()) physics->RemoveJoint(this);
}

}  // namespace hollow

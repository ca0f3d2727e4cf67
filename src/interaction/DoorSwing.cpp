/*
 * Turns animator triggers into a target angle and steps the hinge towards it each frame, measured
 * from the rotation stored in Awake.
 */
#include "interaction/DoorSwing.h"

#include <cmath>

#include "platform/engine/Time.h"

namespace hollow {

HOLLOW_TYPE(DoorSwing) {
  t.Field("anim", &DoorSwing::anim)
      .Field("leaf", &DoorSwing::leaf)
      .Field("openAngle", &DoorSwing::openAngle)
      .Field("swingTime", &DoorSwing::swingTime);
}

void DoorSwing::Awake() {
  shut_ = transform()->localRotation();
}

void DoorSwing::Update() {
  if (Animator* animator = anim.get()) {
    if (animator->ConsumeTrigger("open")) {
      target_ = openAngle;
      if (Collider* c = leaf.get()) c->isTrigger = true;
    }
    if (animator->ConsumeTrigger("close")) target_ = 0;
  }
  if (angle_ == target_) return;
  // With 100 degrees and 0.7 seconds this is about 143 degrees per second. A swingTime of zero or
  // less gives a rate so large that the door snaps over.
  float rate = swingTime > 0 ? std::abs(openAngle) / swingTime : 1e9f;
  angle_ = math::MoveTowards(angle_, target_, rate * time().deltaTime);
  transform()->setLocalRotation(shut_ * math::AngleAxis(angle_, math::Up()));
  // MoveTowards lands exactly on its target, so the comparison holds, and the leaf turns solid
  // only once fully shut.
  if (angle_ == 0)
    if (Collider* c = leaf.get()) c->isTrigger = false;
}

}  // namespace hollow

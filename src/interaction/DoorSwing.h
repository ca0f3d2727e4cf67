#pragma once
// Swings a hinged door leaf as its animation controller asks: the trigger "open"
// turns the hinge (this object) to `openAngle` about its local up axis, "close"
// turns it back, each in `swingTime` seconds. The leaf's collider blocks while the
// door is shut and turns into a trigger while it is open, so an open door blocks
// nobody but can still be aimed at and shut again.

#include "platform/anim/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/physics/Collider.h"

namespace hollow {

class DoorSwing : public Behaviour {
  HOLLOW_COMPONENT(DoorSwing, Behaviour)

 public:
  Ref<Animator> anim;      ///< "open" and "close" triggers
  Ref<Collider> leaf;      ///< solid while shut
  float openAngle = 100;   ///< degrees about the hinge's up axis; the sign picks the side
  float swingTime = 0.7f;  ///< seconds for a full swing

  /// Degrees the hinge stands open now.
  float angle() const { return angle_; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  float angle_ = 0;
  float target_ = 0;
  Quat shut_ = math::Identity();
};

}  // namespace hollow

#pragma once
// The bike's escape as the scene plays it: when the bike's animation controller is
// told "escape", the bike rides off along `travel` over `duration` seconds with its
// rider seated, and `onRideEnd` runs (the scene wires the win into it). Every client
// that receives the escape plays it.

#include "platform/anim/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneEvent.h"

namespace hollow {

class EscapeRide : public Behaviour {
  HOLLOW_COMPONENT(EscapeRide, Behaviour)

 public:
  Ref<Animator> animator;  ///< the bike's controller; its "escape" trigger starts the ride
  Vec3 travel{0, 0, 12};   ///< where the ride goes, in the bike's own axes
  float duration = 3;      ///< seconds
  SceneEvent onRideEnd;

  /// Rides off now; a ride under way goes on.
  void Ride();
  bool riding() const { return riding_; }

 protected:
  void Update() override;

 private:
  Routine RideRoutine();
  bool riding_ = false;
};

}  // namespace hollow

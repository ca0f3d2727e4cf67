/*
 * Slides the bike in a straight line from where it stands, started by Ride or by the animator
 * trigger that Update polls.
 */
#include "interaction/EscapeRide.h"

#include <algorithm>

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace hollow {

HOLLOW_TYPE(EscapeRide) {
  t.Field("animator", &EscapeRide::animator)
      .Field("travel", &EscapeRide::travel)
      .Field("duration", &EscapeRide::duration)
      .Field("onRideEnd", &EscapeRide::onRideEnd)
      .Operation("Ride", &EscapeRide::Ride);
}

void EscapeRide::Update() {
  Animator* a = animator.get();
  if (!a || !a->GetTrigger("escape")) return;
  // Cleared here so that the next frame does not see the same trigger again.
  a->ResetTrigger("escape");
  Ride();
}

void EscapeRide::Ride() {
  // riding_ stays set after the ride ends, so later calls are ignored too.
  if (riding_) return;
  riding_ = true;
  StartRoutine(RideRoutine());
}

Routine EscapeRide::RideRoutine() {
  Transform* bike = transform();
  Vec3 from = bike->position();
  Vec3 to = from + bike->TransformDirection(travel);
  float elapsed = 0;
  while (elapsed < duration) {
    co_await NextFrame();
    elapsed += time().deltaTime;
    float share = duration > 0 ? std::min(elapsed / duration, 1.0f) : 1.0f;
    bike->setPosition(from + (to - from) * share);
  }
  // Also covers a duration of 0 or less, where the loop is skipped and the bike lands at once.
  bike->setPosition(to);
  onRideEnd.Invoke();
}

}  // namespace hollow

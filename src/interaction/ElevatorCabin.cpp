/*
 * Moves a cabin towards one chosen stop at a steady speed. GoTo, Up and Down only change
 * `current`; FixedUpdate reads it at each physics step and does the moving, so a new choice
 * redirects a cabin already under way.
 */
#include "interaction/ElevatorCabin.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace hollow {

HOLLOW_TYPE(ElevatorCabin) {
  t.Field("stops", &ElevatorCabin::stops)
      .Field("speed", &ElevatorCabin::speed)
      .Field("current", &ElevatorCabin::current)
      .Operation("GoTo", &ElevatorCabin::GoTo)
      .Operation("Up", &ElevatorCabin::Up)
      .Operation("Down", &ElevatorCabin::Down);
}

void ElevatorCabin::GoTo(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(stops.size())) {
    log().Warning(describe() + ": no stop " + std::to_string(index));
    return;
  }
  current = index;
}

void ElevatorCabin::Up() {
  // Counts from the target, not from where the cabin is: with 3 stops, two quick calls from 0 give
  // 2 and a third does nothing.
  if (current + 1 < static_cast<int32_t>(stops.size())) GoTo(current + 1);
}

void ElevatorCabin::Down() {
  if (current > 0) GoTo(current - 1);
}

void ElevatorCabin::FixedUpdate() {
  // `current` and `stops` are also scene fields, so GoTo's range check alone does not cover them.
  if (current < 0 || current >= static_cast<int32_t>(stops.size())) return;
  const Transform* stop = stops[static_cast<size_t>(current)].get();
  if (!stop) return;
  Vec3 at = transform()->position();
  if (at == stop->position()) return;
  Vec3 next = math::MoveTowards(at, stop->position(), speed * time().deltaTime);
  if (auto* body = GetComponent<Rigidbody>())
    body->MovePosition(next);
  else
    transform()->setPosition(next);
}

}  // namespace hollow

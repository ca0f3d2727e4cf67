/*
 * Breaks a mirror by releasing its shards to physics and removing their bodies two seconds later.
 */
#include "interaction/Mirror.h"

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(Mirror) {
  t.Field("allParts", &Mirror::allParts)
      .Operation("Broke", &Mirror::Broke)
      .Operation("SetKinematic", &Mirror::SetKinematic)
      .Operation("RemoveAllRigidbodies", &Mirror::RemoveAllRigidbodies);
}

void Mirror::Broke() {
  if (isBroke) return;
  // Set before the routine starts, so a second call during the wait cannot start another one.
  isBroke = true;
  StartRoutine(StartBroke());
}

Routine Mirror::StartBroke() {
  SetKinematic(false);
  co_await Seconds(2);
  RemoveAllRigidbodies();
}

void Mirror::SetKinematic(bool _active) {
  for (Ref<Rigidbody>& part : allParts)
    if (Rigidbody* body = part.get()) body->isKinematic = _active;
}

void Mirror::RemoveAllRigidbodies() {
  // Destroys the body component, not the shard's object, which stays in place.
  for (Ref<Rigidbody>& part : allParts)
    if (Rigidbody* body = part.get()) world()->Destroy(body);
}

}  // namespace hollow

/*
 * Filters entering colliders by layer, then invokes the scene event.
 */
#include "interaction/CallEvents.h"

#include "platform/physics/Collider.h"

namespace hollow {

HOLLOW_TYPE(CallEvents) {
  t.Field("triggerMask", &CallEvents::triggerMask)
      .Field("onTriggerEnter", &CallEvents::onTriggerEnter)
      .Field("Callonce", &CallEvents::Callonce);
}

void CallEvents::OnTriggerEnter(Collider* other) {
  if (_Callonce || !other) return;
  int layer = other->object()->layer();
  // Layer 8 tests bit 1u << 8, which is 256. The range check comes first because shifting by a
  // negative count or by 32 or more is undefined.
  if (layer < 0 || layer > 31 || (triggerMask & (1u << layer)) == 0) return;
  // Set before Invoke, so an event that causes another entry cannot fire twice.
  if (Callonce) _Callonce = true;
  onTriggerEnter.Invoke();
}

}  // namespace hollow

/*
 * Passes entries and exits of tagged actors to the automatic door, with triggerID telling it which
 * side they happened on.
 */
#include "interaction/DoorTrigger.h"

#include "interaction/AutomaticDoor.h"
#include "platform/physics/Collider.h"

namespace hollow {

HOLLOW_TYPE(DoorTrigger) {
  t.Field("triggerID", &DoorTrigger::triggerID)
      .Field("m_automaticDoor", &DoorTrigger::m_automaticDoor)
      .Field("m_actorOnTrigger", &DoorTrigger::m_actorOnTrigger);
}

namespace {

bool IsActor(const Collider* other) {
  // Tests the tag of the collider's own object, so an untagged child collider of a player is
  // ignored.
  return other && (other->object()->CompareTag("Player") || other->object()->CompareTag("Enemy"));
}

}  // namespace

void DoorTrigger::OnTriggerEnter(Collider* other) {
  if (!IsActor(other)) return;
  m_actorOnTrigger = true;
  if (AutomaticDoor* door = m_automaticDoor.get()) door->ActorEnterOnTrigger(triggerID);
}

void DoorTrigger::OnTriggerExit(Collider* other) {
  if (!IsActor(other)) return;
  // Any actor leaving clears the flag, even if another is still inside.
  m_actorOnTrigger = false;
  if (AutomaticDoor* door = m_automaticDoor.get()) door->ActorExitTrigger(triggerID);
}

}  // namespace hollow

#pragma once
// The trigger volume on one side of an automatic door: players and the monster
// (colliders tagged "Player" or "Enemy") entering and leaving it open and close the
// door. One flag per volume, not a count.

#include <cstdint>

#include "platform/engine/Behaviour.h"

namespace hollow {

class AutomaticDoor;

class DoorTrigger : public Behaviour {
  HOLLOW_COMPONENT(DoorTrigger, Behaviour)

 public:
  int32_t triggerID = 0;  ///< 0 side A, 1 side B
  Ref<AutomaticDoor> m_automaticDoor;
  bool m_actorOnTrigger = false;

  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;
};

}  // namespace hollow

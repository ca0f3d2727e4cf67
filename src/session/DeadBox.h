#pragma once
// A dead zone: an invisible trigger volume (a pit, a fall out of the level) that
// kills the first player character entering it on this client with death kind 0,
// then switches itself off there for the rest of the scene. Other players'
// characters are moved on this client too, so they switch it off as well.

#include "platform/engine/Behaviour.h"
#include "platform/physics/Collider.h"

namespace hollow {

class DeadBox : public Behaviour {
  HOLLOW_COMPONENT(DeadBox, Behaviour)

 public:
  static constexpr int32_t kFallDeath = 0;  ///< the death kind of a dead zone

 protected:
  void OnTriggerEnter(Collider* other) override;
};

}  // namespace hollow

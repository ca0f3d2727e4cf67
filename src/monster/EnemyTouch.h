#pragma once
// The monster's touch: a trigger a little wider than its solid body, on a body of its
// own so that it tells a touch apart from the wider trigger volume of the brain.
// Characters pass no collision to a moved (kinematic) body, so the brain's contact
// rule hears a touch from here.

#include "platform/engine/Behaviour.h"

namespace hollow {

class StupidAI;

class EnemyTouch : public Behaviour {
  HOLLOW_COMPONENT(EnemyTouch, Behaviour)

 public:
  Ref<StupidAI> brain;

  void OnTriggerEnter(Collider* other) override;
};

}  // namespace hollow

/*
 * Forwards the object of a collider that enters this trigger to the brain's OnContact, provided
 * both exist.
 */
#include "monster/EnemyTouch.h"

#include "monster/StupidAI.h"
#include "platform/physics/Collider.h"

namespace hollow {

HOLLOW_TYPE(EnemyTouch) {
  t.Field("brain", &EnemyTouch::brain);
}

void EnemyTouch::OnTriggerEnter(Collider* other) {
  StupidAI* ai = brain.get();
  if (ai && other && other->object()) ai->OnContact(other->object());
}

}  // namespace hollow

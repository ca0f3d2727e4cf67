#include "session/DeadBox.h"

#include "player/PlayerVisual.h"

namespace hollow {

HOLLOW_TYPE(DeadBox) {}

void DeadBox::OnTriggerEnter(Collider* other) {
  Object* entering = other ? other->object() : nullptr;
  if (!entering || entering->tag() != "Player") return;
  auto* visual = entering->GetComponent<PlayerVisual>();
  if (!visual) return;
  // Only the owner's copy dies, and only once; see PlayerVisual::DeadCall.
  visual->DeadCall(kFallDeath);
  object()->SetActive(false);
}

}  // namespace hollow

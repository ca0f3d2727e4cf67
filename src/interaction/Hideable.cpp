#include "interaction/Hideable.h"

namespace hollow {

HOLLOW_TYPE(Hideable) {
  t.Field("hidePosition", &Hideable::hidePosition)
      .Field("outPosition", &Hideable::outPosition)
      .Field("State", &Hideable::State)
      .Field("PV", &Hideable::PV)
      .Operation("ClearHiding", &Hideable::ClearHiding)
      .Operation("ChangeInteract", &Hideable::ChangeInteract);
}

void Hideable::Awake() {
  CanInteract = true;
}

void Hideable::ClearHiding() {
  if (!isHiding) return;
  isHiding = false;
  CanInteract = true;
}

void Hideable::ChangeInteract() {
  CanInteract = !isHiding;
}

}  // namespace hollow

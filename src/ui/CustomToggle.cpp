/*
 * Flips the target's own active flag; an empty reference does nothing.
 */
#include "ui/CustomToggle.h"

namespace hollow {

HOLLOW_TYPE(CustomToggle) {
  t.Operation("Setactive", &CustomToggle::Setactive);
}

void CustomToggle::Setactive(ObjectRef target) {
  if (Object* o = target.get()) o->SetActive(!o->activeSelf());
}

}  // namespace hollow

/*
 * Claims hover and press events whatever `interactable` says, and leaves drags and scrolling to an
 * ancestor such as a ScrollRect.
 */
#include "platform/ui/Selectable.h"

namespace hollow {

HOLLOW_TYPE(Selectable) {
  t.Field("interactable", &Selectable::interactable);
}

bool Selectable::Handles(PointerEvent kind) const {
  switch (kind) {
    case PointerEvent::Enter:
    case PointerEvent::Exit:
    case PointerEvent::Down:
    case PointerEvent::Up:
    case PointerEvent::Click:
      return true;
    default:
      return false;
  }
}

}  // namespace hollow

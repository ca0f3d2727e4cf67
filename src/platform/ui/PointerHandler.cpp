/*
 * Registers the handler base with no fields of its own and turns each event kind into a fixed
 * string literal, which callers need not free.
 */
#include "platform/ui/PointerHandler.h"

namespace hollow {

HOLLOW_TYPE(PointerHandler) {}

const char* PointerEventName(PointerEvent kind) {
  switch (kind) {
    case PointerEvent::Enter:
      return "Enter";
    case PointerEvent::Exit:
      return "Exit";
    case PointerEvent::Down:
      return "Down";
    case PointerEvent::Up:
      return "Up";
    case PointerEvent::Click:
      return "Click";
    case PointerEvent::BeginDrag:
      return "BeginDrag";
    case PointerEvent::Drag:
      return "Drag";
    case PointerEvent::EndDrag:
      return "EndDrag";
    case PointerEvent::Scroll:
      return "Scroll";
  }
  // Reached only by a number cast to PointerEvent that matches no enumerator.
  return "?";
}

}  // namespace hollow

/*
 * Turns a pointer click or a scripted call into onClick, both passing the interactable check in
 * Click.
 */
#include "platform/ui/Button.h"

namespace hollow {

HOLLOW_TYPE(Button) {
  t.Field("onClick", &Button::onClick);
  t.Operation("Click", &Button::Click);
}

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

void Button::OnPointer(PointerEvent kind, const PointerEventData&) {
  if (kind == PointerEvent::Click) Click();
}

}  // namespace hollow

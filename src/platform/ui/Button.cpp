#include "platform/ui/Button.h"

namespace hollow {

HOLLOW_TYPE(Button) {
  t.Field("interactable", &Button::interactable).Field("onClick", &Button::onClick);
  t.Operation("Click", &Button::Click);
}

bool Button::Click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  onClick.Invoke();
  return true;
}

}  // namespace hollow

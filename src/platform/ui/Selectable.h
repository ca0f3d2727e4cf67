#pragma once
// The base of the controls a player presses: buttons, toggles, sliders, drop-downs
// and text fields. A control that is not interactable still catches the pointer (a
// press on it goes no further) but does nothing with it.

#include "platform/ui/PointerHandler.h"

namespace hollow {

class Selectable : public PointerHandler {
  HOLLOW_COMPONENT(Selectable, PointerHandler)

 public:
  bool interactable = true;

  /// Interactable, enabled and active.
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }

  /// Enter, Exit, Down, Up and Click.
  bool Handles(PointerEvent kind) const override;
};

}  // namespace hollow

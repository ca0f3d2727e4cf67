/*
 * Flips a switch and keeps its group exclusive. The setters and clicks all end in Set, which may
 * refuse the change.
 */
#include "platform/ui/Toggle.h"

namespace hollow {

HOLLOW_TYPE(Toggle) {
  t.Field("isOn", &Toggle::isOn)
      .Field("group", &Toggle::group)
      .Field("graphic", &Toggle::graphic)
      .Field("onValueChanged", &Toggle::onValueChanged);
  t.Operation("SetIsOn", &Toggle::SetIsOn);
}

void Toggle::SetIsOn(bool on) {
  Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
  if (on == isOn) return;
  ToggleGroup* g = group.get();
  // A group that is disabled or inactive counts as no group at all.
  if (g && !g->isActiveAndEnabled()) g = nullptr;
  // An inactive toggle may go off freely, since it is not among the group's Toggles().
  if (g && !on && !g->allowSwitchOff && isActiveAndEnabled()) {
    bool otherOn = false;
    for (Toggle* other : g->Toggles()) otherOn = otherOn || (other != this && other->isOn);
    if (!otherOn) return;
  }
  // Set before the others go off, so their listeners already find this toggle on.
  isOn = on;
  ShowGraphic();
  if (on && g)
    for (Toggle* other : g->Toggles())
      if (other != this && other->isOn) {
        other->isOn = false;
        other->ShowGraphic();
        if (notify) other->onValueChanged.Invoke(Value(false));
      }
  if (notify) onValueChanged.Invoke(Value(isOn));
}

void Toggle::ShowGraphic() {
  if (Image* image = graphic.get()) image->setEnabled(isOn);
}

void Toggle::OnEnable() {
  ShowGraphic();
}

void Toggle::OnPointer(PointerEvent kind, const PointerEventData&) {
  if (kind == PointerEvent::Click && IsInteractable()) SetIsOn(!isOn);
}

}  // namespace hollow

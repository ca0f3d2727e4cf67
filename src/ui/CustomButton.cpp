/*
 * Runs a two-step press through the ButtonSystem that the buttons share: its current field decides
 * whether a press selects or acts. Pointer Down and the Press operation take the same path.
 */
#include "ui/CustomButton.h"

#include "platform/engine/Log.h"

namespace hollow {

HOLLOW_TYPE(CustomButton) {
  t.Field("Interact", &CustomButton::Interact)
      .Field("OnClick", &CustomButton::OnClick)
      .Field("OnHover", &CustomButton::OnHover)
      .Field("animator", &CustomButton::animator)
      .Field("system", &CustomButton::system);
  t.Operation("Press", &CustomButton::Press);
}

void CustomButton::OnEnable() {
  ButtonSystem* group = system.get();
  if (group && group->current.get() == this)
    if (Animator* a = animator.get()) a->SetBool("Normal", true);
}

void CustomButton::OnPointer(PointerEvent kind, const PointerEventData&) {
  if (kind == PointerEvent::Down) Press();
}

void CustomButton::Press() {
  if (!Interact) return;
  log().Info("Mouse down!");
  ButtonSystem* group = system.get();
  if (!group) {
    log().Warning(describe() + ": no ButtonSystem; the press does nothing");
    return;
  }
  // Nothing is deselected here, so each further press runs OnClick again.
  if (group->current.get() == this) {
    OnClick.Invoke();
    return;
  }
  if (CustomButton* previous = group->current.get())
    if (Animator* a = previous->animator.get()) a->SetBool("Normal", false);
  // The selection moves before OnHover runs, so its listeners already find this button as current.
  group->current = this;
  OnHover.Invoke();
  if (Animator* a = animator.get()) a->SetBool("Normal", true);
}

}  // namespace hollow

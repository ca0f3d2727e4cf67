/*
 * Drives the tab bar through two separate kinds of animator state: the flag "open" on the tab
 * buttons and the triggers on the bar. OpenButton changes the triggers alone, so old flags go only
 * through a call to ClearAllButtons.
 */
#include "ui/TopButtons.h"

namespace hollow {

HOLLOW_TYPE(TopButtons) {
  t.Field("topButtons", &TopButtons::topButtons).Field("animator", &TopButtons::animator);
  t.Operation("ClearAllButtons", &TopButtons::ClearAllButtons)
      .Operation("ClearAllStrings", &TopButtons::ClearAllStrings)
      .Operation("OpenButton", &TopButtons::OpenButton);
}

void TopButtons::ClearAllButtons() {
  for (const Ref<Animator>& b : topButtons)
    if (b) b->SetBool("open", false);
}

void TopButtons::ClearAllStrings() {
  if (Animator* bar = animator.get())
    for (const char* trigger : {"a1", "a2", "a3"}) bar->ResetTrigger(trigger);
}

void TopButtons::OpenButton(std::string triggerName) {
  // Without this, a trigger still pending from an earlier tab would stay set beside the new one.
  ClearAllStrings();
  if (Animator* bar = animator.get()) bar->SetTrigger(triggerName);
}

}  // namespace hollow

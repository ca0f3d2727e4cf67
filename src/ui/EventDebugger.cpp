/*
 * Logs on the click itself and then on each Update while Hold is set; Exit, not a release, clears
 * it.
 */
#include "ui/EventDebugger.h"

#include "platform/engine/Log.h"

namespace hollow {

HOLLOW_TYPE(EventDebugger) {
  t.Field("Hold", &EventDebugger::Hold);
  t.Operation("Click", &EventDebugger::Click).Operation("Exit", &EventDebugger::Exit);
}

void EventDebugger::Click() {
  Hold = true;
  log().Info("holding");
}

void EventDebugger::Exit() {
  Hold = false;
}

void EventDebugger::Update() {
  if (Hold) log().Info("holding");
}

}  // namespace hollow

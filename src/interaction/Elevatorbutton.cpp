/*
 * Runs the button's event on a press if a manager is set and has electricity; Awake marks the
 * button usable without a held item.
 */
#include "interaction/Elevatorbutton.h"

namespace hollow {

HOLLOW_TYPE(Elevatorbutton) {
  t.Field("Manager", &Elevatorbutton::Manager)
      .Field("Event", &Elevatorbutton::Event)
      .Operation("Interact", &Elevatorbutton::Interact);
}

void Elevatorbutton::Awake() {
  setUseHand(true);
  setCanInteract(true);
  setOnInteractEvent(Event);
}

void Elevatorbutton::Interact(int32_t) {
  const ElectricManager* manager = Manager.get();
  if (manager && manager->Electric) Event.Invoke();
}

}  // namespace hollow

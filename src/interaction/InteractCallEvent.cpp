/*
 * Offers InteractCall as an operation that invokes interactEvent at once, with no condition or
 * network send of its own.
 */
#include "interaction/InteractCallEvent.h"

namespace hollow {

HOLLOW_TYPE(InteractCallEvent) {
  t.Field("interactEvent", &InteractCallEvent::interactEvent)
      .Operation("InteractCall", &InteractCallEvent::InteractCall);
}

void InteractCallEvent::InteractCall() {
  interactEvent.Invoke();
}

}  // namespace hollow

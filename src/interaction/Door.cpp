/*
 * Opens a door by deactivating its object. m_isOpen records that and nothing here clears it, so
 * opening is one-way.
 */
#include "interaction/Door.h"

#include "platform/engine/Log.h"

namespace hollow {

HOLLOW_TYPE(Door) {
  // Interact is overloaded, so the cast is needed to bind the version without arguments.
  t.Field("_TipText", &Door::_TipText)
      .Field("_UseHand", &Door::_UseHand)
      .Field("m_doorAnimation", &Door::m_doorAnimation)
      .Field("m_openDoorAnimationName", &Door::m_openDoorAnimationName)
      .Field("m_closeDoorAnimationName", &Door::m_closeDoorAnimationName)
      .Field("openSound", &Door::openSound)
      .Field("closeSound", &Door::closeSound)
      .Field("unlockSound", &Door::unlockSound)
      .Operation("Interact", static_cast<void (Door::*)()>(&Door::Interact));
}

void Door::Awake() {
  setUseHand(_UseHand);
  setCanInteract(true);
}

void Door::Interact() {
  if (m_isOpen) return;
  // Set before the object is deactivated, so a repeated call stops at the check above.
  m_isOpen = true;
  object()->SetActive(false);
}

void Door::Interact(int32_t) {
  log().Error(describe() + ": Interact(int) is not implemented; use the door's Interact()");
}

}  // namespace hollow

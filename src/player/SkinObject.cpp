/*
 * Registers the body's parts as named fields and, from Start, runs a timer that deactivates the
 * object unless Wear has been called by its end.
 */
#include "player/SkinObject.h"

#include "platform/engine/Log.h"

namespace hollow {

HOLLOW_TYPE(SkinObject) {
  t.Field("_skin", &SkinObject::_skin)
      .Field("cameraExaption", &SkinObject::cameraExaption)
      .Field("Holder", &SkinObject::Holder)
      .Field("PV", &SkinObject::PV)
      .Field("allJoints", &SkinObject::allJoints)
      .Field("allRigidbodyParts", &SkinObject::allRigidbodyParts)
      .Field("allColliders", &SkinObject::allColliders);
}

void SkinObject::Start() {
  if (!worn_) StartRoutine(HideUnlessWorn());
}

Routine SkinObject::HideUnlessWorn() {
  co_await Seconds(kWearSeconds);
  // Wear may be called during the wait, so the flag is read again.
  if (worn_) co_return;
  log().Info(describe() + ": no character wears this body; hidden");
  object()->SetActive(false);
}

}  // namespace hollow

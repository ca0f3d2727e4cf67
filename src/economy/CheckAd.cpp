/*
 * Compares a stored counter with a threshold and raises an event; counting up happens elsewhere.
 */
#include "economy/CheckAd.h"

#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(CheckAd) {
  t.Field("adCount", &CheckAd::adCount)
      .Field("AdKey", &CheckAd::AdKey)
      .Field("events", &CheckAd::events);
  t.Operation("CheckAdWatchTime", &CheckAd::CheckAdWatchTime)
      .Operation("SetZero", &CheckAd::SetZero);
}

void CheckAd::CheckAdWatchTime() {
  Prefs& prefs = world()->prefs();
  if (!prefs.HasKey(AdKey)) {
    prefs.SetInt(AdKey, 0);
    return;
  }
  // The counter is not reset here, so each further check raises `events` again until SetZero or
  // another writer lowers it.
  if (prefs.GetInt(AdKey, 0) >= adCount) events.Invoke();
}

void CheckAd::SetZero() {
  world()->prefs().SetInt(AdKey, 0);
}

}  // namespace hollow

/*
 * Raises the advert event from a stored counter, using a flag in the world's state to tell the
 * run's first CheckAd from later ones.
 */
#include "economy/CheckAd.h"

#include <utility>

#include "platform/engine/World.h"

namespace hollow {
namespace {
struct AdRun {
  bool menuSeen = false;
};
}  // namespace

HOLLOW_TYPE(CheckAd) {
  t.Field("adCount", &CheckAd::adCount)
      .Field("AdKey", &CheckAd::AdKey)
      .Field("events", &CheckAd::events)
      .Field("atLaunch", &CheckAd::atLaunch);
  t.Operation("CheckAdWatchTime", &CheckAd::CheckAdWatchTime)
      .Operation("SetZero", &CheckAd::SetZero);
}

void CheckAd::Awake() {
  // The exchange returns the flag's old value, so launch_ is true for the first to wake and false
  // for those after it.
  launch_ = !std::exchange(world()->state<AdRun>().menuSeen, true);
}

void CheckAd::CheckAdWatchTime() {
  Prefs& prefs = world()->prefs();
  if (!prefs.HasKey(AdKey)) {
    prefs.SetInt(AdKey, 0);
    return;
  }
  if (launch_ && !atLaunch) return;
  if (prefs.GetInt(AdKey, 0) >= adCount) events.Invoke();
}

void CheckAd::SetZero() {
  world()->prefs().SetInt(AdKey, 0);
}

}  // namespace hollow

#pragma once
// The counter check of the menu: the match end adds one to the stored "AdTime" per
// finished or abandoned match; when the menu asks and the counter has reached
// `adCount`, `events` is raised (the scene binds an interstitial and `SetZero`).
// Without `atLaunch` the game's first menu of a run raises nothing: an advert belongs
// between matches, and the counter waits for the next return to the menu.

#include <cstdint>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneEvent.h"

namespace hollow {

class CheckAd : public Behaviour {
  HOLLOW_COMPONENT(CheckAd, Behaviour)

 public:
  int32_t adCount = 3;           ///< threshold of the counter
  std::string AdKey = "AdTime";  ///< stored-settings key of the counter
  SceneEvent events;             ///< raised when the counter has reached the threshold
  bool atLaunch = true;          ///< false: the run's first CheckAd to wake raises nothing

  /// A missing counter is stored as 0; a counter at or over `adCount` raises `events`.
  void CheckAdWatchTime();
  /// Stores 0 under `AdKey`.
  void SetZero();

 protected:
  void Awake() override;

 private:
  bool launch_ = false;  // the first of the run to wake
};

}  // namespace hollow

#pragma once
// The bike's tank. The level rises only on the client whose fueling is on; switching
// it off sends the level to everybody (buffered). Full is decided by each client's
// own fueling: a level that arrives from elsewhere does not make the tank full here.

#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetView.h"
#include "platform/ui/Image.h"

namespace hollow {

class Fuel : public Behaviour {
  HOLLOW_COMPONENT(Fuel, Behaviour)

 public:
  float maxFuel = 30;
  float currentFuel = 0;
  float fuelingSpeed = 0;  ///< added per second while fueling
  Ref<net::NetView> PV;
  bool isFueling = false;
  bool isFull = false;
  Ref<Image> ımage;      ///< level bar, filled currentFuel / maxFuel
  SceneEvent onFuelMax;  ///< once, when the tank becomes full on this client

  void SetFueling(bool _bool);
  /// "FUELRPC" to all, buffered, with the level.
  void SYNCFUEL();
  /// Remote-call target "FUELRPC": takes the level, nothing else.
  void FUELRPC(float _value);
  /// Shows the level on the bar.
  void RefreshImage();

 protected:
  void Update() override;
};

}  // namespace hollow

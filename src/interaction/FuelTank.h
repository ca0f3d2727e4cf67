#pragma once
// A fuel can poured into a tank: the scene binds SetFuel to pick the tank and
// SetCurrentFuel to switch pouring on and off.

#include "interaction/Fuel.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Behaviour.h"

namespace hollow {

class FuelTank : public Behaviour {
  HOLLOW_COMPONENT(FuelTank, Behaviour)

 public:
  Ref<AudioSource> src;   ///< the pouring sound
  Ref<Fuel> currentFuel;  ///< the tank being filled

  void SetFuel(Ref<Fuel> _fuel);
  void SetCurrentFuel(bool _set);
};

}  // namespace hollow

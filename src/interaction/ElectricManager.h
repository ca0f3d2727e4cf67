#pragma once
// The building's electricity, read by the elevator buttons; a generator or switch
// sets it through scene wiring.

#include "platform/engine/Behaviour.h"

namespace hollow {

class ElectricManager : public Behaviour {
  HOLLOW_COMPONENT(ElectricManager, Behaviour)

 public:
  bool Electric = false;  ///< the building has electricity

  void SetElectric(bool fa);
};

}  // namespace hollow

#pragma once
// An elevator button: pressing it runs its scene event, but only while the building
// has electricity. Local to the pressing client (the driver calls it directly); the
// event itself may send something over the network.

#include "interaction/ElectricManager.h"
#include "interaction/contract/IInteractable.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneEvent.h"

namespace hollow {

class Elevatorbutton : public Behaviour, public InteractProperties {
  HOLLOW_COMPONENT(Elevatorbutton, Behaviour)

 public:
  Ref<ElectricManager> Manager;  ///< holds the building's Electric flag
  SceneEvent Event;              ///< what pressing does

  /// Runs Event while Manager's Electric is true; otherwise nothing happens.
  void Interact(int32_t ıd) override;

 protected:
  void Awake() override;
};

}  // namespace hollow

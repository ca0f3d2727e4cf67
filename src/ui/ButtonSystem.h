#pragma once
// A group of select-then-act buttons: holds the one selected.

#include "platform/engine/Behaviour.h"

namespace hollow {

class CustomButton;

class ButtonSystem : public Behaviour {
  HOLLOW_COMPONENT(ButtonSystem, Behaviour)

 public:
  Ref<CustomButton> current;  ///< the selected button of the group
};

}  // namespace hollow

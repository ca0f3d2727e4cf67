#pragma once
// Bound to buttons: shows an object if hidden and hides it if shown.

#include "platform/engine/Behaviour.h"

namespace hollow {

class CustomToggle : public Behaviour {
  HOLLOW_COMPONENT(CustomToggle, Behaviour)

 public:
  void Setactive(ObjectRef target);
};

}  // namespace hollow

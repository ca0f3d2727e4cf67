#pragma once
// Lets any scene event run another object's event list.

#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneEvent.h"

namespace hollow {

class InteractCallEvent : public Behaviour {
  HOLLOW_COMPONENT(InteractCallEvent, Behaviour)

 public:
  SceneEvent interactEvent;

  void InteractCall();
};

}  // namespace hollow

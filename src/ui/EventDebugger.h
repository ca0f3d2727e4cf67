#pragma once
// A debug aid: logs "holding" every frame while a control is held.

#include "platform/engine/Behaviour.h"

namespace hollow {

class EventDebugger : public Behaviour {
  HOLLOW_COMPONENT(EventDebugger, Behaviour)

 public:
  bool Hold = false;

  void Click();
  void Exit();

 protected:
  void Update() override;
};

}  // namespace hollow

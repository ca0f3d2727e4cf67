#pragma once
// A debug sound: Space makes the monster hear a sound where this object stands.

#include "platform/engine/Behaviour.h"

namespace hollow {

class StupidAI;

class Test : public Behaviour {
  HOLLOW_COMPONENT(Test, Behaviour)

 public:
  Ref<StupidAI> stupidAI;

 protected:
  void Update() override;
};

}  // namespace hollow

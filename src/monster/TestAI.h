#pragma once
// A debug walker: its agent follows the target object wherever it goes.

#include "platform/engine/Behaviour.h"
#include "platform/nav/NavMeshAgent.h"

namespace hollow {

class TestAI : public Behaviour {
  HOLLOW_COMPONENT(TestAI, Behaviour)

 public:
  ObjectRef Target;
  Ref<NavMeshAgent> agent;

 protected:
  void Update() override;
};

}  // namespace hollow

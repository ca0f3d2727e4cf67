/*
 * Each frame this sends the target's current position to the agent, and does nothing while either
 * is missing.
 */
#include "monster/TestAI.h"

#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(TestAI) {
  t.Field("Target", &TestAI::Target).Field("agent", &TestAI::agent);
}

void TestAI::Update() {
  Object* target = Target.get();
  if (target && agent) agent->SetDestination(target->transform()->position());
}

}  // namespace hollow

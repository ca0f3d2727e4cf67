/*
 * Hands routines, delayed calls and enabling over to the World, passing itself as the owner; only
 * the enabled flag is changed here.
 */
#include "platform/engine/Behaviour.h"

#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(Behaviour) {}

void Behaviour::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag must be stored before this call, so that the World finds the new state on the
  // behaviour it is given.
  world()->RefreshBehaviour(this);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  return world()->StartRoutine(this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
  world()->StopRoutine(this, handle);
}
void Behaviour::StopAllRoutines() {
  world()->StopRoutines(this);
}

void Behaviour::Invoke(std::string_view name, float delay) {
  world()->ScheduleInvoke(this, name, delay);
}

void Behaviour::CancelInvoke(std::string_view name) {
  world()->CancelInvokes(this, name, false);
}
void Behaviour::CancelInvoke() {
  // The last argument selects every pending call, so the empty name is not used as a match.
  world()->CancelInvokes(this, {}, true);
}
bool Behaviour::IsInvoking(std::string_view name) const {
  return world()->HasInvoke(this, name);
}

}  // namespace hollow

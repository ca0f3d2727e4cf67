/*
 * Stores animation parameters by name in four maps, one for each type, so a float and a bool may
 * share a name. A setter creates the entry on first use; a getter answers 0 or false for a missing
 * name and adds nothing. Floats also carry a velocity for damping, and triggers are flags that
 * ConsumeTrigger clears as it reads them.
 */
#include "platform/anim/Animator.h"

#include "platform/engine/Math.h"

namespace hollow {

HOLLOW_TYPE(Animator) {
  t.Field("controller", &Animator::controller)
      .Field("avatar", &Animator::avatar)
      .Field("speed", &Animator::speed);
  t.Operation("SetTrigger", &Animator::SetTrigger)
      .Operation("ResetTrigger", &Animator::ResetTrigger)
      .Operation("Rebind", &Animator::Rebind);
}

void Animator::SetFloat(std::string_view name, float value) {
  auto it = floats_.find(name);
  // The maps compare with std::less<>, so the lookup takes the string_view as it is and a
  // std::string is built only for a new entry.
  if (it == floats_.end()) it = floats_.emplace(std::string(name), FloatParam{}).first;
  it->second.value = value;
  // A direct set is a jump, so speed left from earlier damping is dropped and cannot push the next
  // damped step.
  it->second.velocity = 0;
}

void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  // Without a damping time the value is set at once, and SmoothDamp is never given a zero or
  // negative time.
  if (dampTime <= 0) {
    SetFloat(name, value);
    return;
  }
  auto it = floats_.find(name);
  if (it == floats_.end()) it = floats_.emplace(std::string(name), FloatParam{}).first;
  FloatParam& p = it->second;
  // The velocity is kept in the parameter from one call to the next, so damping needs repeated
  // calls, each moving the value one step. A new parameter starts from 0.
  p.value = math::SmoothDamp(p.value, value, p.velocity, dampTime, deltaTime);
}

float Animator::GetFloat(std::string_view name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0 : it->second.value;
}

void Animator::SetBool(std::string_view name, bool value) {
  auto it = bools_.find(name);
  if (it == bools_.end()) {
    bools_.emplace(std::string(name), value);
  } else {
    it->second = value;
  }
}

bool Animator::GetBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::SetInteger(std::string_view name, int value) {
  auto it = ints_.find(name);
  if (it == ints_.end()) {
    ints_.emplace(std::string(name), value);
  } else {
    it->second = value;
  }
}

int Animator::GetInteger(std::string_view name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

void Animator::SetTrigger(std::string_view name) {
  auto it = triggers_.find(name);
  if (it == triggers_.end()) {
    triggers_.emplace(std::string(name), true);
  } else {
    it->second = true;
  }
}

void Animator::ResetTrigger(std::string_view name) {
  auto it = triggers_.find(name);
  if (it != triggers_.end()) it->second = false;
}

bool Animator::GetTrigger(std::string_view name) const {
  auto it = triggers_.find(name);
  return it != triggers_.end() && it->second;
}

// Reading and clearing happen together, so a trigger is reported once. Setting it twice before it
// is consumed still counts as one.
bool Animator::ConsumeTrigger(std::string_view name) {
  auto it = triggers_.find(name);
  if (it == triggers_.end() || !it->second) return false;
  it->second = false;
  return true;
}

}  // namespace hollow

/*
 * Opens a door towards the side an actor comes from and closes it when both triggers are empty.
 * `m_state` links the two halves: 0 is closed, 1 opened from trigger A, 2 opened from trigger B.
 * ActorEnterOnTrigger leaves 0 and ActorExitTrigger returns to it, while Awake, Unlock and
 * SetPower decide whether the triggers' parent object is active.
 */
#include "interaction/AutomaticDoor.h"

#include "interaction/DoorTrigger.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(AutomaticDoor) {
  t.Field("m_doorAnimation", &AutomaticDoor::m_doorAnimation)
      .Field("m_triggerA", &AutomaticDoor::m_triggerA)
      .Field("m_triggerB", &AutomaticDoor::m_triggerB)
      .Field("m_triggersParent", &AutomaticDoor::m_triggersParent)
      .Field("m_open_A_Name", &AutomaticDoor::m_open_A_Name)
      .Field("m_open_B_Name", &AutomaticDoor::m_open_B_Name)
      .Field("m_close_A_Name", &AutomaticDoor::m_close_A_Name)
      .Field("m_close_B_Name", &AutomaticDoor::m_close_B_Name)
      .Field("m_locked", &AutomaticDoor::m_locked)
      .Field("m_jamned", &AutomaticDoor::m_jamned)
      .Field("m_needPower", &AutomaticDoor::m_needPower)
      .Field("m_keyId", &AutomaticDoor::m_keyId)
      .Field("m_openSound", &AutomaticDoor::m_openSound)
      .Field("m_closeSound", &AutomaticDoor::m_closeSound)
      .Field("m_unlockSound", &AutomaticDoor::m_unlockSound)
      .Operation("Unlock", &AutomaticDoor::Unlock)
      .Operation("SetPower", &AutomaticDoor::SetPower)
      .Operation("ActorEnterOnTrigger", &AutomaticDoor::ActorEnterOnTrigger)
      .Operation("ActorExitTrigger", &AutomaticDoor::ActorExitTrigger);
}

void AutomaticDoor::Awake() {
  if (Object* triggers = m_triggersParent.get())
    triggers->SetActive(!(m_locked || m_jamned || m_needPower));
}

void AutomaticDoor::PlayAtDoor(const std::string& clip) {
  if (!clip.empty()) AudioSystem::Of(*world()).PlayClipAtPoint(clip, transform()->position());
}

void AutomaticDoor::PlayClip(const std::string& name) {
  if (Animation* animation = m_doorAnimation.get()) animation->Play(name);
}

void AutomaticDoor::Unlock() {
  PlayAtDoor(m_unlockSound);
  // The sound plays at once, but the flags change only after `kUnlockSeconds`; until then a locked
  // door still ignores its triggers.
  StartRoutine(WaitForUnlock());
}

Routine AutomaticDoor::WaitForUnlock() {
  co_await Seconds(kUnlockSeconds);
  m_locked = false;
  m_jamned = false;
  if (Object* triggers = m_triggersParent.get()) triggers->SetActive(true);
}

void AutomaticDoor::SetPower() {
  m_needPower = false;
  if (Object* triggers = m_triggersParent.get()) triggers->SetActive(true);
}

void AutomaticDoor::ActorEnterOnTrigger(int32_t triggerID) {
  // An open door ignores further entries, so an actor reaching the second trigger on the way
  // through does not restart the animation.
  if (m_locked || m_state != 0) return;
  if (triggerID == 0) {
    PlayAtDoor(m_openSound);
    PlayClip(m_open_A_Name);
    m_state = 1;
  } else if (triggerID == 1) {
    PlayAtDoor(m_openSound);
    PlayClip(m_open_B_Name);
    m_state = 2;
  }
}

// The ID is not used, since closing depends on both triggers. The trigger being left must have
// cleared `m_actorOnTrigger` before this call, or the door stays open.
void AutomaticDoor::ActorExitTrigger(int32_t) {
  if (m_locked) return;
  const DoorTrigger* a = m_triggerA.get();
  const DoorTrigger* b = m_triggerB.get();
  if ((a && a->m_actorOnTrigger) || (b && b->m_actorOnTrigger)) return;
  // The closing clip has to match the side that opened the door: entering by A and leaving by B
  // sets 1 and plays `m_close_A_Name`.
  if (m_state == 1) {
    PlayAtDoor(m_closeSound);
    PlayClip(m_close_A_Name);
    m_state = 0;
  } else if (m_state == 2) {
    PlayAtDoor(m_closeSound);
    PlayClip(m_close_B_Name);
    m_state = 0;
  }
}

}  // namespace hollow

#pragma once
// A door that opens by itself when a player or the monster walks into the trigger
// volume on either side and closes when both sides are empty. A locked, jammed or
// unpowered door keeps its triggers off until the scene unlocks or powers it. Local
// to each client: every client runs its own volumes against the characters and the
// monster as it sees them.
//
// m_state: 0 closed, 1 opened from side A, 2 opened from side B.

#include <cstdint>
#include <string>

#include "platform/anim/Animation.h"
#include "platform/engine/Behaviour.h"

namespace hollow {

class DoorTrigger;

class AutomaticDoor : public Behaviour {
  HOLLOW_COMPONENT(AutomaticDoor, Behaviour)

 public:
  static constexpr float kUnlockSeconds = 1;

  Ref<Animation> m_doorAnimation;  ///< plays the four clips below
  Ref<DoorTrigger> m_triggerA;
  Ref<DoorTrigger> m_triggerB;
  ObjectRef m_triggersParent;  ///< while inactive the door does not react
  std::string m_open_A_Name;
  std::string m_open_B_Name;
  std::string m_close_A_Name;
  std::string m_close_B_Name;
  bool m_locked = false;     ///< ignores actors until Unlock
  bool m_jamned = false;     ///< triggers off until Unlock
  bool m_needPower = false;  ///< triggers off until SetPower
  int32_t m_keyId = 0;       ///< not read

 private:
  int32_t m_state = 0;

 public:
  std::string m_openSound;
  std::string m_closeSound;
  std::string m_unlockSound;  ///< may be empty

  /// Clears locked and jammed 1 second from now and switches the triggers on.
  void Unlock();
  /// Power arrives: the triggers go on at once, whatever locked and jammed say.
  void SetPower();
  /// An actor entered the volume of side `triggerID` (0 A, 1 B).
  void ActorEnterOnTrigger(int32_t triggerID);
  /// An actor left a volume.
  void ActorExitTrigger(int32_t triggerID);

  int32_t state() const { return m_state; }

 protected:
  void Awake() override;

 private:
  Routine WaitForUnlock();
  void PlayAtDoor(const std::string& clip);
  void PlayClip(const std::string& name);
};

}  // namespace hollow

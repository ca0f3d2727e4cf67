#pragma once
// The simple door: its only working operation makes the door object disappear the
// first time it is called (scene wiring calls it). Its contract operation is not
// supported.

#include <string>

#include "interaction/contract/IInteractable.h"
#include "platform/anim/Animation.h"
#include "platform/engine/Behaviour.h"

namespace hollow {

class Door : public Behaviour, public InteractProperties {
  HOLLOW_COMPONENT(Door, Behaviour)

 public:
  std::string _TipText;  ///< not copied into TipText
  bool _UseHand = false;
  Ref<Animation> m_doorAnimation;  ///< not read
  std::string m_openDoorAnimationName;
  std::string m_closeDoorAnimationName;

 private:
  bool m_isOpen = false;

 public:
  std::string openSound;  ///< not read
  std::string closeSound;
  std::string unlockSound;

  /// Hides the door object the first time; later calls do nothing.
  void Interact();
  /// Not supported: logs an error and changes nothing.
  void Interact(int32_t viewıd) override;

  bool isOpen() const { return m_isOpen; }

 protected:
  void Awake() override;
};

}  // namespace hollow

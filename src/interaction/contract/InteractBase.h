#pragma once
// The interaction settings a level designer gives a usable object. Implementers of
// the contract copy them when they are created; Openable drives `anim` directly.

#include <string>

#include "platform/anim/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneEvent.h"

namespace hollow {

class InteractBase : public Behaviour {
  HOLLOW_COMPONENT(InteractBase, Behaviour)

 public:
  std::string _TipText;             ///< initial TipText
  bool _UseHand = false;            ///< initial UseHand
  bool _Destroy = false;            ///< initial DestroyWhenInteract
  bool _Hold = false;               ///< initial Hold
  bool _InteractWhenEnter = false;  ///< initial InteractWhenEnter
  std::string _Classname;           ///< initial ClassName
  std::string _PointerClassname;    ///< initial PointerClassName
  Ref<Animator> anim;               ///< the object's animation controller ("open", "close")
  SceneEvent _OnInteract;           ///< initial OnInteractEvent
  SceneEvent _OnPointerEnter;       ///< initial OnPointerEnter
  SceneEvent _OnPointerExit;        ///< initial OnPointerExit
};

}  // namespace hollow

/*
 * Registers the component's settings with the type system; no logic runs here.
 */
#include "interaction/contract/InteractBase.h"

namespace hollow {

HOLLOW_TYPE(InteractBase) {
  // The strings are separate from the members they name, so renaming a member leaves the
  // registered name as it was until the string is changed too.
  t.Field("_TipText", &InteractBase::_TipText)
      .Field("_UseHand", &InteractBase::_UseHand)
      .Field("_Destroy", &InteractBase::_Destroy)
      .Field("_Hold", &InteractBase::_Hold)
      .Field("_InteractWhenEnter", &InteractBase::_InteractWhenEnter)
      .Field("_Classname", &InteractBase::_Classname)
      .Field("_PointerClassname", &InteractBase::_PointerClassname)
      .Field("anim", &InteractBase::anim)
      .Field("_OnInteract", &InteractBase::_OnInteract)
      .Field("_OnPointerEnter", &InteractBase::_OnPointerEnter)
      .Field("_OnPointerExit", &InteractBase::_OnPointerExit);
}

}  // namespace hollow

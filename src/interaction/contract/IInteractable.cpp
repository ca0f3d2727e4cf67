/*
 * Finds the first usable component on an object, passing over those being destroyed; null when
 * there is none.
 */
#include "interaction/contract/IInteractable.h"

#include "platform/engine/Object.h"

namespace hollow {

IInteractable* IInteractable::On(const Object* object) {
  if (!object) return nullptr;
  for (const auto& c : object->components())
    if (auto* usable = dynamic_cast<IInteractable*>(c.get()); usable && !c->destroying())
      return usable;
  return nullptr;
}

}  // namespace hollow

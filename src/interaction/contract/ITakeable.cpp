/*
 * Finds the first component of an object, in list order, that implements ITakeable and is not
 * being destroyed.
 */
#include "interaction/contract/ITakeable.h"

#include "platform/engine/Object.h"

namespace hollow {

ITakeable* ITakeable::On(const Object* object) {
  if (!object) return nullptr;
  for (const auto& c : object->components())
    if (auto* item = dynamic_cast<ITakeable*>(c.get()); item && !c->destroying()) return item;
  return nullptr;
}

}  // namespace hollow

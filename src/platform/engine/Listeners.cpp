#include "platform/engine/Listeners.h"

namespace hollow::detail {

// Root index, then per level down 1 + the child's index, then 0 and the component's index:
// an object's components sort before its children.
std::vector<uint32_t> ScenePlaceOf(const Component& component) {
  auto indexIn = [](const auto& list, const auto* item) {
    auto it = std::find(list.begin(), list.end(), item);
    return static_cast<uint32_t>(it - list.begin());
  };
  const Object* object = component.object();
  std::vector<uint32_t> up;
  const auto& components = object->components();
  auto own = std::find_if(components.begin(), components.end(),
                          [&](const auto& c) { return c.get() == &component; });
  up.push_back(static_cast<uint32_t>(own - components.begin()));
  up.push_back(0);
  const Transform* t = object->transform();
  for (; t->parent(); t = t->parent()) up.push_back(1 + indexIn(t->parent()->children(), t));
  up.push_back(indexIn(object->world()->roots(), t));
  std::reverse(up.begin(), up.end());
  return up;
}

}  // namespace hollow::detail

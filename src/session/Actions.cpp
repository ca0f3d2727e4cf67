/*
 * Finds, trims and calls the subscriber lists, one per event slot in a World's state. Invoke and
 * subscriberCount use the current World and do nothing or give 0 without one.
 */
#include "session/Actions.h"

#include <algorithm>

namespace hollow {

std::vector<Actions::Entry>& Actions::Event::ListIn(World& world) const {
  return world.state<Lists>().events[static_cast<size_t>(slot_)];
}

void Actions::Event::Remove(std::vector<Entry>& list, const Entry& pair) {
  auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) {
    return e.object == pair.object && e.type == pair.type && e.operation == pair.operation;
  });
  if (it != list.end()) list.erase(it);
}

void Actions::Event::Invoke() const {
  World* world = World::current();
  if (!world) return;
  std::vector<Entry>& list = ListIn(*world);
  if (list.empty()) return;
  std::vector<std::function<void()>> calls;
  calls.reserve(list.size());
  // Only the callables are copied, because a handler may subscribe or unsubscribe and so
  // invalidate iterators into the list.
  for (const Entry& e : list) calls.push_back(e.call);
  for (const auto& call : calls) call();
}

size_t Actions::Event::subscriberCount() const {
  World* world = World::current();
  return world ? ListIn(*world).size() : 0;
}

}  // namespace hollow

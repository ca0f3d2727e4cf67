/*
 * Places each configured item at a random free spawn point, on the master client only. For every
 * item, GetItemSpawnID draws an id that is still available and GetTransform claims it by removing
 * the point from Points. Both lists shrink as this runs, so Points holds just what is left for
 * later items.
 */
#include "interaction/ItemSpawner.h"

#include <algorithm>

#include "platform/net/NetClient.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(ItemSpawner) {
  t.Field("Items", &ItemSpawner::Items)
      .Field("Points", &ItemSpawner::Points)
      .Field("PV", &ItemSpawner::PV)
      .Operation("Inıtıalize", &ItemSpawner::Inıtıalize)
      .Operation("CheckPointStillEmpty", &ItemSpawner::CheckPointStillEmpty);
}

void ItemSpawner::Start() {
  // Other clients get the items from the room.
  if (net::NetClient::Of(*world()).isMasterClient()) Inıtıalize();
}

void ItemSpawner::Inıtıalize() {
  net::NetClient& client = net::NetClient::Of(*world());
  // List order matters: if the first item may use 1 or 2 and the second only 1, the second goes
  // unplaced when the first draws 1.
  for (const Ref<Item>& ref : Items) {
    Item* item = ref.get();
    if (!item) continue;
    int32_t id = GetItemSpawnID(*item);
    Transform* point = GetTransform(id);
    if (!point) {
      log().Warning(describe() + ": no free spawn point for \"" + item->itemName +
                    "\"; it is not placed");
      continue;
    }
    std::string path = std::string(session::templates::ItemsFolder) + item->itemName;
    client.InstantiateRoomObject(path, point->position(), math::Identity());
  }
}

int32_t ItemSpawner::GetItemSpawnID(Item& items) {
  // Each failed draw removes an id, so the loop ends. From {4, 7} with 4 taken, drawing 4 erases
  // it and the next draw gives 7.
  while (!items.id.empty()) {
    std::uniform_int_distribution<size_t> pick(0, items.id.size() - 1);
    size_t index = pick(random_);
    if (CheckPointStillEmpty(items.id[index])) return items.id[index];
    items.id.erase(items.id.begin() + static_cast<long>(index));
  }
  // Signals that no id is left; GetTransform then finds nothing, provided no spawn point has the
  // id -1.
  return -1;
}

bool ItemSpawner::CheckPointStillEmpty(int32_t id) {
  // A point counts as empty while it is still in Points; the scene itself is not examined.
  return std::any_of(Points.begin(), Points.end(),
                     [id](const Ref<SpawnPoint>& p) { return p && p->id == id; });
}

Transform* ItemSpawner::GetTransform(int32_t id) {
  auto it = std::find_if(Points.begin(), Points.end(),
                         [id](const Ref<SpawnPoint>& p) { return p && p->id == id; });
  if (it == Points.end()) return nullptr;
  // Fetched before the erase, which invalidates the iterator. A point without a place is removed
  // as well.
  Transform* point = (*it)->m_tranform.get();
  Points.erase(it);
  if (!point) log().Warning(describe() + ": spawn point " + std::to_string(id) + " has no place");
  return point;
}

Transform* ItemSpawner::GetTransformPoint(Item& items) {
  return GetTransform(GetItemSpawnID(items));
}

}  // namespace hollow

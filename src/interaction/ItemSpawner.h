#pragma once
// At the start of a match the host places every carriable item at a random free
// spawn point of those it may use, as a room object: it belongs to the room, shows
// on every client and is created for later joiners too. Each point takes at most one
// item; earlier items in `Items` have the wider choice, and an item whose points are
// all taken is left out (logged) while the others are still placed.

#include <cstdint>
#include <random>
#include <vector>

#include "interaction/Item.h"
#include "interaction/SpawnPoint.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/net/NetView.h"

namespace hollow {

class ItemSpawner : public Behaviour {
  HOLLOW_COMPONENT(ItemSpawner, Behaviour)

 public:
  std::vector<Ref<Item>> Items;         ///< in placing order
  std::vector<Ref<SpawnPoint>> Points;  ///< free points; a point leaves when it is used
  Ref<net::NetView> PV;                 ///< not read

  /// Places every item (the host, before the first frame).
  void Inıtıalize();
  /// A free point id for `items`, drawn at random from its ids; -1 when none is free.
  /// Ids found taken are removed from its list.
  int32_t GetItemSpawnID(Item& items);
  /// Some point with this id is still free.
  bool CheckPointStillEmpty(int32_t id);
  /// Takes the first free point with this id out of `Points`; nullptr when there is none.
  Transform* GetTransform(int32_t id);
  /// GetTransform of GetItemSpawnID.
  Transform* GetTransformPoint(Item& items);

 protected:
  void Start() override;

 private:
  std::minstd_rand random_{World::DrawSeed()};
};

}  // namespace hollow

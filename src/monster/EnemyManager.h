#pragma once
// Spawns each day's monster on the host and tells every client which object it is
// and which patrol points it walks.

#include <cstdint>
#include <vector>

#include "monster/StupidAI.h"
#include "platform/engine/Behaviour.h"
#include "platform/net/NetView.h"

namespace hollow {

class EnemyManager : public Behaviour {
  HOLLOW_COMPONENT(EnemyManager, Behaviour)

 public:
  /// The brain of the current day's monster; none before the first spawn.
  Ref<StupidAI> currentEnemy;
  std::vector<Ref<Transform>> daySpawnPoints;  ///< where the monster appears; index = day - 1
  std::vector<Ref<Transform>> patrolPoints;    ///< handed to every monster
  Ref<net::NetView> PV;

  /// Host: replaces the current monster by a new one at the spawn point of `day`
  /// (counted from 0) and announces it to everybody.
  void CreateEnemy(int32_t day);
  /// Host: removes the current monster from the room.
  void DestroyEnemy();
  /// Remote call from the host: the monster of the day is the object of `viewID`.
  void SetEnemyStats(int32_t viewID);

 private:
  // The host's last spawn: removed by the next one even if no brain was named for it.
  ObjectRef spawned_;
};

}  // namespace hollow

/*
 * Replaces the day's monster in the room and links every client to its brain. CreateEnemy first
 * removes the old monster, then spawns a room object and sends its view id through PV;
 * SetEnemyStats turns that id back into a brain on each receiver, stores it in currentEnemy and
 * hands it the patrol points.
 */
#include "monster/EnemyManager.h"

#include <string>

#include "platform/net/NetClient.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(EnemyManager) {
  t.Field("daySpawnPoints", &EnemyManager::daySpawnPoints)
      .Field("patrolPoints", &EnemyManager::patrolPoints)
      .Field("PV", &EnemyManager::PV)
      .Rpc(session::rpc::SetEnemyStats.data(), &EnemyManager::SetEnemyStats, RpcSender::Master);
}

void EnemyManager::CreateEnemy(int32_t day) {
  // Runs before the checks, so a day without a usable spawn point still loses the previous
  // monster.
  DestroyEnemy();
  if (day < 0 || static_cast<size_t>(day) >= daySpawnPoints.size() || !daySpawnPoints[day]) {
    log().Error(describe() + ": no monster spawn point for day index " + std::to_string(day) +
                "; no monster this day");
    return;
  }
  if (!PV) {
    log().Error(describe() + ": no NetView to announce the monster on; no monster this day");
    return;
  }
  Transform* point = daySpawnPoints[day].get();
  auto& client = net::NetClient::Of(*world());
  Object* enemy =
      client.InstantiateRoomObject(session::templates::Enemy, point->position(), point->rotation());
  if (!enemy) return;
  spawned_ = enemy;
  auto* view = enemy->GetComponent<net::NetView>();
  if (!view) return;
  // Buffered, so a player who joins later also receives the id.
  PV->RPC(session::rpc::SetEnemyStats, net::RpcTarget::AllBuffered, view->viewId);
}

void EnemyManager::DestroyEnemy() {
  Object* enemy = spawned_.get();
  // A client that did not spawn the monster knows it only through its brain, which leads to the
  // root object to destroy.
  if (!enemy && currentEnemy) enemy = currentEnemy->object()->transform()->root()->object();
  spawned_ = nullptr;
  currentEnemy = nullptr;
  if (enemy) net::NetClient::Of(*world()).Destroy(enemy);
}

void EnemyManager::SetEnemyStats(int32_t viewID) {
  log().Info("SETENEMYSTATS called with viewID: " + std::to_string(viewID));
  net::NetView* view = net::NetClient::Of(*world()).GetView(viewID);
  if (!view) {
    log().Error("Enemy object not found with the provided viewID.");
    return;
  }
  auto* brain = view->object()->GetComponent<StupidAI>();
  if (!brain) {
    log().Error("StupidAI component not found on the enemy object.");
    return;
  }
  currentEnemy = brain;
  brain->Initialize(patrolPoints);
  log().Info("Enemy stats set successfully.");
}

}  // namespace hollow

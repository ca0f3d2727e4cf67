#include "monster/EnemyManager.h"

#include <string>

#include "platform/net/NetClient.h"
#include "session/vocabulary.h"

namespace hollow {

namespace {
// The brain is found by its registered name, so the spawner does not depend on it.
constexpr const char* kBrainType = "StupidAI";
}  // namespace

HOLLOW_TYPE(EnemyManager) {
  t.Field("daySpawnPoints", &EnemyManager::daySpawnPoints)
      .Field("patrolPoints", &EnemyManager::patrolPoints)
      .Field("PV", &EnemyManager::PV)
      .Rpc(session::rpc::SetEnemyStats.data(), &EnemyManager::SetEnemyStats, RpcSender::Master);
}

void EnemyManager::CreateEnemy(int32_t day) {
  if (currentEnemy) DestroyEnemy();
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
  auto* view = enemy->GetComponent<net::NetView>();
  if (!view) return;
  PV->RPC(session::rpc::SetEnemyStats, net::RpcTarget::AllBuffered, view->viewId);
}

void EnemyManager::DestroyEnemy() {
  Component* brain = currentEnemy.get();
  if (!brain) return;
  currentEnemy = nullptr;
  net::NetClient::Of(*world()).Destroy(brain->object()->transform()->root()->object());
}

void EnemyManager::SetEnemyStats(int32_t viewID) {
  log().Info("SETENEMYSTATS called with viewID: " + std::to_string(viewID));
  net::NetView* view = net::NetClient::Of(*world()).GetView(viewID);
  if (!view) {
    log().Error("Enemy object not found with the provided viewID.");
    return;
  }
  const TypeInfo* brainType = TypeInfo::Find(kBrainType);
  Component* brain = brainType ? view->object()->GetComponent(*brainType) : nullptr;
  if (!brain) {
    log().Error("StupidAI component not found on the enemy object.");
    return;
  }
  currentEnemy = brain;
  const OperationInfo* initialize = brainType->FindOperation("Initialize");
  ValueList points;
  for (const Ref<Transform>& p : patrolPoints) points.emplace_back(Ref<Component>(p.get()));
  const Value args[] = {Value(std::move(points))};
  std::string error;
  if (!initialize || !initialize->invoke(*brain, args, &error)) {
    log().Error(std::string(kBrainType) + ".Initialize could not take the patrol points" +
                (error.empty() ? "" : ": " + error));
    return;
  }
  log().Info("Enemy stats set successfully.");
}

}  // namespace hollow

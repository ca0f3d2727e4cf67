/*
 * Decides when a day ends. Deaths reach CheckFinish through Actions::onDeathAction and departures
 * through OnPlayerLeftRoom; it reads the players' isLive properties, and when none is true the
 * host sends DayEnd, which each client passes on to its PlayerManager.
 */
#include "session/GameManager.h"

#include "platform/net/NetClient.h"
#include "session/PlayerManager.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(GameManager) {
  t.Field("PV", &GameManager::PV)
      .Field("manager", &GameManager::manager)
      .Field("ChapterNameUI", &GameManager::ChapterNameUI)
      .Field("ChapterInfoUI", &GameManager::ChapterInfoUI)
      .Operation("CheckFinish", &GameManager::CheckFinish)
      .Operation("isAnyoneAliveBool", &GameManager::isAnyoneAliveBool)
      // Sent by the host only; a copy stamped as coming from anybody else is dropped.
      .Rpc(session::rpc::DayEnd.data(), &GameManager::DayEnd, RpcSender::Master);
}

void GameManager::Awake() {
  // The first judge keeps its place: a second one destroys its object and returns before
  // subscribing, so a death is not checked twice.
  GameManager* current = instance_;
  if (current && current != this) {
    world()->Destroy(object());
    return;
  }
  instance_ = this;
  Actions::onDeathAction.Subscribe(this, &GameManager::CheckFinish);
}

void GameManager::Start() {
  listening_ = true;
}

void GameManager::OnDisable() {
  Actions::onDeathAction.Unsubscribe(this, &GameManager::CheckFinish);
  listening_ = false;
}

void GameManager::OnDestroy() {
  // Unsubscribe ignores a pair that is no longer listed, so running after OnDisable changes
  // nothing.
  Actions::onDeathAction.Unsubscribe(this, &GameManager::CheckFinish);
  listening_ = false;
}

void GameManager::CheckFinish() {
  log().Info("checking end");
  auto& client = net::NetClient::Of(*world());
  for (const net::PlayerInfo& p : client.players()) {
    // One living player is enough to stop here. A missing property does not stop the loop, so two
    // players, one with isLive false and one without it, end the day.
    if (auto live = session::ReadProperty<bool>(p.properties, session::keys::isLive)) {
      if (*live) {
        log().Info("yaşıyan var");
        return;
      }
    } else {
      log().Info("prop yo");
    }
  }
  log().Info("Chekegingg");
  if (!client.isMasterClient()) return;
  if (!PV) {
    log().Error(describe() + ": no NetView; the day cannot end");
    return;
  }
  // The host must receive its own call too, since its NewDay is the one that starts the next day.
  PV->RPC(session::rpc::DayEnd, net::RpcTarget::All);
}

bool GameManager::isAnyoneAliveBool() {
  for (const net::PlayerInfo& p : net::NetClient::Of(*world()).players())
    if (session::ReadProperty<bool>(p.properties, session::keys::isLive).value_or(false))
      return false;
  return true;
}

void GameManager::DayEnd() {
  log().Info("day ended");
  if (manager)
    manager->NewDay();
  else
    log().Error(describe() + ": no manager; the day cannot end here");
}

void GameManager::OnPlayerLeftRoom(const net::PlayerRecord& otherPlayer) {
  if (!listening_) return;
  log().Info("ONPLAYERLEFTSS çağrıldı. Player: " + otherPlayer.nickname);
  if (!net::NetClient::Of(*world()).inRoom()) return;
  log().Info("Biri çıktı, CheckFinish çağrılıyor.");
  CheckFinish();
}

}  // namespace hollow

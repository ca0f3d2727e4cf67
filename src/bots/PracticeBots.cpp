/*
 * Starts a practice match through stages that Update moves along, one frame at a time.
 * StartPractice copies the form's choices and begins connecting; Update then opens the room, adds
 * the bots through BotHost, waits until all are present and ready, and starts the game. Any
 * failure goes through GiveUp, which logs the reason and returns to Idle, so that the start can be
 * pressed again.
 */
#include "bots/PracticeBots.h"

#include <chrono>

#include "bots/BotHost.h"
#include "lobby/NetworkServer.h"
#include "platform/net/NetClient.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(PracticeBots) {
  t.Field("offlineRoom", &PracticeBots::offlineRoom);
  t.Operation("StartPractice", &PracticeBots::StartPractice);
}

namespace keys = session::keys;

void PracticeBots::StartPractice() {
  NetworkOfflineRoom* form = offlineRoom.get();
  // A press while a start is under way is ignored, as is a form without a map or bots.
  if (!form || !form->Map || form->BotCount() == 0 || stage_ != Stage::Idle) return;
  bots_ = form->BotCount();
  mode_ = form->gameMode ? form->gameMode->value : 0;
  mapID_ = form->Map->m_MapID;
  waited_ = 0;
  net::NetClient& client = net::NetClient::Of(*world());
  if (client.inRoom()) {
    GiveUp("already in a room");
    return;
  }
  // An existing connection is reused; otherwise this only begins connecting, and Update waits for
  // isConnected.
  if (!client.isConnected() && !client.ConnectUsingSettings()) {
    GiveUp("no room service to host the room");
    return;
  }
  stage_ = Stage::Connecting;
}

void PracticeBots::GiveUp(const std::string& why) {
  log().Warning(describe() + ": practice with bots did not start: " + why);
  stage_ = Stage::Idle;
}

void PracticeBots::Update() {
  if (stage_ == Stage::Idle) return;
  net::NetClient& client = net::NetClient::Of(*world());
  NetworkServer* lobby = NetworkServer::instance;
  // Unscaled time, so a changed time scale does not stretch the wait. The one limit covers all the
  // stages together.
  waited_ += world()->time().unscaledDeltaTime;
  if (waited_ > kGatherSeconds || !lobby) {
    GiveUp(lobby ? "the room did not gather its bots in time" : "no lobby");
    return;
  }
  if (stage_ == Stage::Connecting && client.isConnected() && !client.inRoom()) {
    net::RoomOptions options;
    options.customProperties = {{std::string(keys::map), Value(mapID_)},
                                {std::string(keys::privateRoom), Value(true)},
                                {std::string(keys::password), Value(std::string())},
                                {std::string(keys::mode), Value(mode_)},
                                {std::string(keys::GameStarted), Value(false)}};
    // The player's seat and one for each bot: 3 bots make a room of 4.
    options.maxPlayers = 1 + bots_;
    for (auto key : session::kLobbyKeys) options.lobbyKeys.emplace_back(key);
    // Private, and a name of its own on a service other games may share.
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    lobby->CreateRoom("practice " + std::to_string(stamp), std::move(options));
    stage_ = Stage::Opening;
    return;
  }
  if (stage_ == Stage::Opening && client.inRoom()) {
    for (int32_t i = 0; i < bots_; ++i) {
      std::string error;
      if (!BotHost::Of(*world()).AddBot("", error)) {
        GiveUp(error);
        return;
      }
    }
    stage_ = Stage::Gathering;
    return;
  }
  if (stage_ != Stage::Gathering) return;
  if (!client.inRoom()) {
    GiveUp("the room was left");
    return;
  }
  if (static_cast<int32_t>(client.players().size()) < 1 + bots_) return;
  for (const net::PlayerInfo& p : client.players())
    if (p.actor != client.localActor() &&
        session::ReadProperty<bool>(p.properties, keys::isReady) != true)
      return;
  // Idle comes first, so later frames do not start the game again.
  stage_ = Stage::Idle;
  lobby->LocalPlayerisReady(true);
  lobby->StartGame();
}

}  // namespace hollow

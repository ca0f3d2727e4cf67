#include "lobby/NetworkServer.h"

#include "lobby/NetworkOfflineRoom.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Dropdown.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(NetworkServer) {
  t.Field("startButton", &NetworkServer::startButton)
      .Field("offlineRoom", &NetworkServer::offlineRoom)
      .Field("loadingPanel", &NetworkServer::loadingPanel);
  t.Operation("StartOfflineGame", &NetworkServer::StartOfflineGame)
      .Rpc("ShowLoadingScreen", &NetworkServer::ShowLoadingScreen, RpcSender::Master);
}

void NetworkServer::Awake() {
  instance = this;
  auto& client = net::NetClient::Of(*world());
  client.gameVersion = std::string(session::kGameVersion);
  client.sendRate = session::kSendRate;
  client.serializationRate = session::kSerializationRate;
}

void NetworkServer::CreateRoom(std::string name, net::RoomOptions options) {
  auto& client = net::NetClient::Of(*world());
  if (!client.isConnected()) return;
  client.CreateRoom(std::move(name), std::move(options));
}

void NetworkServer::StartOfflineGame() {
  NetworkOfflineRoom* form = offlineRoom.get();
  if (!form || !form->Map || isPressedbutton) return;
  isPressedbutton = true;
  const hollow::Map map = *form->Map;  // the form may change as the connection does
  int32_t mode = form->gameMode ? form->gameMode->value : 0;
  OpenOfflineRoom(net::NetClient::Of(*world()), map, mode);
  ShowLoadingScreen();
}

void NetworkServer::OpenOfflineRoom(net::NetClient& client, const Map& map, int32_t mode) {
  if (client.isConnected()) client.Disconnect();
  client.SetOfflineMode(true);
  // Nobody reads these in an offline room; a placeholder keeps all five keys present.
  const std::string placeholder = "x";
  namespace keys = session::keys;
  net::RoomOptions options;
  options.customProperties = {{std::string(keys::map), Value(map.m_MapSceneID)},
                              {std::string(keys::privateRoom), Value(placeholder)},
                              {std::string(keys::password), Value(placeholder)},
                              {std::string(keys::GameStarted), Value(false)},
                              {std::string(keys::mode), Value(mode)}};
  options.maxPlayers = 1;
  for (auto key : session::kLobbyKeys) options.lobbyKeys.emplace_back(key);
  client.CreateRoom("roomlocaloffline", std::move(options));
  client.LoadLevel(map.m_MapSceneID);
}

void NetworkServer::ShowLoadingScreen() {
  LocalPlayerisReady(false);
  if (Object* panel = loadingPanel.get()) panel->SetActive(true);
}

void NetworkServer::LocalPlayerisReady(bool ready) {
  session::SetLocalPlayerProperty(net::NetClient::Of(*world()), session::keys::isReady,
                                  Value(ready));
}

}  // namespace hollow

/*
 * Runs the lobby and room screens: it sends the player's requests to the net client and updates
 * panels, lists and labels when the client calls back. CreateRoom and JoinRoom only ask; the
 * outcome arrives in the callbacks. Readiness lives in the player properties, from which
 * AllPlayersReady works out the start button after a room is joined, a property changes or the
 * host switches. StartGame and StartOfflineGame both lead to loading the map's scene, and
 * isPressedbutton marks a start under way so that a second press does nothing. Awake has to come
 * first, since it sets instance and loads mapData.
 */
#include "lobby/NetworkServer.h"

#include <cctype>

#include "lobby/NetworkOfflineRoom.h"
#include "lobby/NetworkPlayerInfo.h"
#include "lobby/NetworkRoom.h"
#include "lobby/PlayerNameInput.h"
#include "lobby/ServerConnection.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Dropdown.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(NetworkServer) {
  t.Field("PlayerList", &NetworkServer::PlayerList)
      .Field("startButton", &NetworkServer::startButton)
      .Field("playerListPrefab", &NetworkServer::playerListPrefab)
      .Field("playerListParent", &NetworkServer::playerListParent)
      .Field("nickname", &NetworkServer::nickname)
      .Field("password", &NetworkServer::password)
      .Field("roomNameText", &NetworkServer::roomNameText)
      .Field("modeText", &NetworkServer::modeText)
      .Field("roomAllList", &NetworkServer::roomAllList)
      .Field("roomListContent", &NetworkServer::roomListContent)
      .Field("roomPrefab", &NetworkServer::roomPrefab)
      .Field("enterRoomPassword", &NetworkServer::enterRoomPassword)
      .Field("mainMenu", &NetworkServer::mainMenu)
      .Field("wrongPassword", &NetworkServer::wrongPassword)
      .Field("OnConnetedtoServer", &NetworkServer::OnConnetedtoServer)
      .Field("OnCreatedSuccess", &NetworkServer::OnCreatedSuccess)
      .Field("OnCreatedFail", &NetworkServer::OnCreatedFail)
      .Field("OnLeaveRoom", &NetworkServer::OnLeaveRoom)
      .Field("OnJoinedSuccess", &NetworkServer::OnJoinedSuccess)
      .Field("alreadyConnect", &NetworkServer::alreadyConnect)
      .Field("tryConnect", &NetworkServer::tryConnect)
      .Field("offlineRoom", &NetworkServer::offlineRoom)
      .Field("isPressedbutton", &NetworkServer::isPressedbutton)
      .Field("loadingPanel", &NetworkServer::loadingPanel)
      .Field("startHint", &NetworkServer::startHint)
      .Field("joinStatus", &NetworkServer::joinStatus)
      .Field("roomListStatus", &NetworkServer::roomListStatus);
  // ShowLoadingScreen is registered as an RPC with the master client as its sender, matching
  // StartGame, which returns early on any other client.
  t.Operation("CheckStartRoom", &NetworkServer::CheckStartRoom)
      .Operation("ConnectServer", &NetworkServer::ConnectServer)
      .Operation("Disconnect", &NetworkServer::Disconnect)
      .Operation("SetNickname", &NetworkServer::SetNickname)
      .Operation("CheckPassword", &NetworkServer::CheckPassword)
      .Operation("WrongPassword", &NetworkServer::WrongPassword)
      .Operation("JoinRoomWithPassword", &NetworkServer::JoinRoomWithPassword)
      .Operation("LeaveRoom", &NetworkServer::LeaveRoom)
      .Operation("SetRoomNameDisplay", &NetworkServer::SetRoomNameDisplay)
      .Operation("SetTryConnect", &NetworkServer::SetTryConnect)
      .Operation("LocalPlayerisReady", &NetworkServer::LocalPlayerisReady)
      .Operation("AllPlayersReady", &NetworkServer::AllPlayersReady)
      .Operation("StartGame", &NetworkServer::StartGame)
      .Operation("StartOfflineGame", &NetworkServer::StartOfflineGame)
      .Rpc("ShowLoadingScreen", &NetworkServer::ShowLoadingScreen, RpcSender::Master);
}

namespace keys = session::keys;

net::NetClient& NetworkServer::client() {
  return net::NetClient::Of(*world());
}

// A panel that is not bound is skipped, so callers need no null check of their own.
void NetworkServer::Show(const ObjectRef& panel, bool on) {
  if (Object* o = panel.get()) o->SetActive(on);
}

void NetworkServer::Awake() {
  // The create-room form finds the lobby through this pointer; a server created later replaces an
  // earlier one.
  instance = this;
  // The version, rates and address are connection settings kept in the stored settings.
  ServerConnection::ApplySettings(*world(), client());
  mapData = hollow::MapData::FromContent(*world(), describe());
}

void NetworkServer::Start() {
  CheckStartRoom();
}

// Handles a scene that opens while the client is still in a room, as after a match: the started
// mark is taken off, the room view is rebuilt and the main menu gives way to it. Outside a room it
// does nothing.
void NetworkServer::CheckStartRoom() {
  if (!client().isConnected() || !client().inRoom()) return;
  // Cleared so that the next OnConnectedToMaster invokes OnConnetedtoServer again.
  alreadyConnect = false;
  EndStartedMatch();
  JoinedRoomHandling();
  Show(mainMenu, false);
}

void NetworkServer::EndStartedMatch() {
  // A start under way has marked the room for the match it is loading.
  if (isPressedbutton) return;
  client().SetRoomStarted(false);
}

// Picks one of three ways: without a connection it leaves offline mode and connects, inside a room
// it rebuilds the room view, and when connected but outside a room it goes on as if the connection
// had just been made.
void NetworkServer::ConnectServer() {
  net::NetClient& c = client();
  if (!c.isConnected()) {
    if (c.offlineMode()) c.SetOfflineMode(false);
    c.ConnectUsingSettings();
  } else if (c.inRoom()) {
    alreadyConnect = false;
    JoinedRoomHandling();
  } else {
    // The connection already exists, so the handler is called directly instead of waiting for a
    // callback.
    OnConnectedToMaster();
  }
}

void NetworkServer::Disconnect() {
  if (client().isConnected()) client().Disconnect();
  alreadyConnect = false;
}

void NetworkServer::SetNickname() {
  if (InputField* field = nickname.get()) client().SetNickname(field->text);
}

// ---- lobby

void NetworkServer::OnConnectedToMaster() {
  log().Info("onconnected");
  net::NetClient& c = client();
  // ConnectServer may call this while the client is already in the lobby, hence the check before
  // joining.
  if (!c.inLobby()) c.JoinLobby();
  c.automaticallySyncScene = true;
  // Lets the event fire once per connection. Disconnect and the return to a room view clear the
  // flag.
  if (alreadyConnect) return;
  alreadyConnect = true;
  OnConnetedtoServer.Invoke();
}

void NetworkServer::OnJoinedLobby() {
  log().Info("Joined Lobby");
}

void NetworkServer::OnRoomListUpdate(const std::vector<net::RoomListEntry>& rooms) {
  log().Info("list");
  Object* content = roomListContent.get();
  if (!content) {
    log().Warning(describe() + ": no roomListContent; the room list is not shown");
    return;
  }
  // The list is built anew on each update, so a room absent from `rooms` disappears from the
  // browser.
  for (Transform* child : content->transform()->children()) {
    // Destroyed objects can remain among the children for a while, as the destroying() checks
    // below show; deactivating hides the old row at once.
    child->object()->SetActive(false);
    world()->Destroy(child->object());
  }
  for (const net::RoomListEntry& room : rooms) {
    if (room.removed) continue;
    Object* entry = world()->Instantiate(roomPrefab, {}, math::Identity(), content->transform());
    auto* info = entry ? entry->GetComponent<NetworkRoom>() : nullptr;
    if (!info) {
      log().Error(describe() + ": the room entry \"" + roomPrefab + "\" has no NetworkRoom");
      if (entry) world()->Destroy(entry);
      return;
    }
    info->SetUp(room, this);
  }
}

void NetworkServer::CreateRoom(std::string name, net::RoomOptions options) {
  net::NetClient& c = client();
  if (!c.isConnected()) return;
  // Copied before the name is moved into the request, because OnCreatedRoom logs it later.
  requestedRoom_ = name;
  c.CreateRoom(std::move(name), std::move(options));
}

void NetworkServer::OnCreatedRoom() {
  log().Info("Oda başarıyla oluşturuldu: " + requestedRoom_);
  OnCreatedSuccess.Invoke();
}

void NetworkServer::OnCreateRoomFailed(net::ErrorCode, const std::string& message) {
  log().Error("Oda oluşturma başarısız oldu: " + message);
  OnCreatedFail.Invoke();
}

// Clears the status left by an earlier attempt and remembers the room, since CheckPassword gets no
// argument telling it which one the prompt is for.
void NetworkServer::EnterRoomPassword(const net::RoomListEntry& room) {
  SetJoinStatus({});
  Show(enterRoomPassword, true);
  currentSelectedRoom = room;
}

void NetworkServer::CheckPassword() {
  if (!currentSelectedRoom) return;
  // The service holds the password and decides; a refusal comes back as WrongPassword.
  JoinRoom(*currentSelectedRoom);
}

void NetworkServer::WrongPassword() {
  // Removes the "Checking the password..." line that JoinRoom set; the prompt itself is still
  // open.
  SetJoinStatus({});
  Show(wrongPassword, true);
}

void NetworkServer::SetJoinStatus(std::string text) {
  if (Text* label = joinStatus.get()) label->SetText(std::move(text));
}

void NetworkServer::SetRoomListStatus(std::string text) {
  if (Text* label = roomListStatus.get()) label->SetText(std::move(text));
}

namespace {

/// The service's reason as a line of the screen: capitalised, in red.
std::string RefusalLine(std::string why) {
  // The cast is needed because toupper is undefined for negative char values, which bytes of
  // non-ASCII text can be. Only the first byte changes, so "room is full" becomes "Room is full",
  // and an empty reason skips the step.
  if (!why.empty()) why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
  return "<color=red>" + why + "</color>";
}

}  // namespace

// Publishes the stored skin, or 0 if none is stored, and resets isLive. The client and settings
// are parameters so that OpenOfflineRoom can apply the same properties to the client it is given.
void NetworkServer::SetJoinProperties(net::NetClient& client, Prefs& prefs) {
  PropertyTable table;
  table[std::string(keys::PlayerSkin)] = Value(prefs.GetInt("PlayerSkinID", 0));
  table[std::string(keys::isLive)] = Value(false);
  client.SetLocalPlayerProperties(std::move(table));
}

void NetworkServer::JoinRoom(const net::RoomListEntry& room) {
  currentRoom = room;
  // A full room is turned down here without asking the service, unless its match runs: at 4/4 a
  // waiting room returns, while a started one goes on, because it may take back a player of its
  // own.
  if (room.playerCount >= room.maxPlayers && !room.started) return;
  SetRoomListStatus({});
  auto lock = session::ReadProperty<std::string>(room.properties, keys::password);
  // Kept beyond this call: OnJoinRoomFailed uses it to choose between the prompt and the browser,
  // and JoinRoomWithPassword to decide whether to send a password.
  joiningLocked_ = lock && !lock->empty();
  // Text left in the password field from another room is not sent to an open one.
  std::string typed = joiningLocked_ && password ? password->text : std::string();
  // Set first, so that they travel with the join into the room.
  SetJoinProperties(client(), world()->prefs());
  client().JoinRoom(room.name, std::move(typed));
  // Takes down the notice of the previous attempt before the new answer arrives.
  Show(wrongPassword, false);
  if (joiningLocked_) {
    // The service checks the password: the prompt and the browser behind it stay
    // until it answers, so a wrong one can be typed again in place.
    SetJoinStatus("Checking the password...");
    return;
  }
  // An open room needs no prompt, so the browser closes before the answer; OnJoinRoomFailed shows
  // it again after a refusal.
  Show(roomAllList, false);
  Show(enterRoomPassword, false);
}

// Repeats the join for the room last given to JoinRoom, with whatever the password field holds
// now. It relies on that earlier call for currentRoom and joiningLocked_, and touches neither
// panels nor player properties.
void NetworkServer::JoinRoomWithPassword() {
  if (!currentRoom ||
      (currentRoom->playerCount >= currentRoom->maxPlayers && !currentRoom->started))
    return;
  std::string typed = joiningLocked_ && password ? password->text : std::string();
  client().JoinRoom(currentRoom->name, std::move(typed));
}

void NetworkServer::OnJoinRoomFailed(net::ErrorCode code, const std::string& message) {
  log().Warning("join refused: " + message);
  // The password answers are handled first and keep the prompt open; any other refusal falls
  // through to the browser.
  if (joiningLocked_ && code == net::ErrorCode::WrongPassword) return WrongPassword();
  if (joiningLocked_ && code == net::ErrorCode::NotReady) {
    // After many wrong passwords the service makes the player wait; its answer says
    // how long, and the prompt stays open for the next try.
    Show(wrongPassword, false);
    SetJoinStatus(RefusalLine(message));
    return;
  }
  // The room vanished, filled or started its match meanwhile: back to the browser,
  // which keeps updating, with the service's reason under it.
  SetJoinStatus({});
  Show(enterRoomPassword, false);
  Show(roomAllList, true);
  SetRoomListStatus(RefusalLine(message));
}

// ---- the room view

void NetworkServer::OnJoinedRoom() {
  JoinedRoomHandling();
}

// Reached after a join, on returning to the scene and from ConnectServer, so it may run again for
// the same room and rebuilds the view from scratch instead of adding to it.
void NetworkServer::JoinedRoomHandling() {
  log().Info("odadayız");
  OnJoinedSuccess.Invoke();
  // Written here as well as in JoinRoom, because a player who created the room or came back from a
  // match did not pass through that call.
  SetJoinProperties(client(), world()->prefs());
  net::NetClient& c = client();
  const net::RoomInfo* room = c.room();
  if (!room) return;
  // The offline room's name is the service's, not the player's.
  SetRoomNameDisplay(session::ReadProperty<int32_t>(room->properties, keys::mode).value_or(-1),
                     c.offlineMode() ? std::string(kPracticeTitle) : room->name);
  // Old entries are cleared first; otherwise a second run for the same room would list each player
  // twice.
  if (Object* parent = playerListParent.get()) {
    for (Transform* child : parent->transform()->children()) {
      child->object()->SetActive(false);
      world()->Destroy(child->object());
    }
  }
  std::vector<net::PlayerInfo> players = c.players();  // entries may write while they start
  for (const net::PlayerInfo& p : players)
    AddPlayerEntry(net::PlayerRecord{p.actor, p.nickname, p.properties});
  // Comes after the entries are made, since it counts the entries under playerListParent.
  AllPlayersReady();
}

void NetworkServer::AddPlayerEntry(const net::PlayerRecord& player) {
  Object* parent = playerListParent.get();
  if (!parent) {
    log().Warning(describe() + ": no playerListParent; the player list is not shown");
    return;
  }
  Object* entry = world()->Instantiate(playerListPrefab, {}, math::Identity(), parent->transform());
  auto* info = entry ? entry->GetComponent<NetworkPlayerInfo>() : nullptr;
  if (!info) {
    log().Error(describe() + ": the player entry \"" + playerListPrefab +
                "\" has no NetworkPlayerInfo");
    if (entry) world()->Destroy(entry);
    return;
  }
  // Named by actor, so that scripts and tests can reach one player's entry.
  entry->setName("PlayerEntry" + std::to_string(player.actor));
  info->Inıtıalize(player, this);
}

void NetworkServer::SetRoomNameDisplay(int32_t mode, std::string name) {
  if (Text* label = roomNameText.get()) label->SetText(std::move(name));
  // The unsigned cast turns -1, used for a room without a mode, into 4294967295, so it fails the
  // same test as 4. The room name is already set by then and modeText keeps its old text.
  if (static_cast<uint32_t>(mode) > 3) return;
  if (Text* label = modeText.get())
    label->SetText(std::string(session::kModes[static_cast<size_t>(mode)].roomHeaderLabel));
}

void NetworkServer::OnPlayerEnteredRoom(const net::PlayerInfo& player) {
  log().Info("PLAYERENTEREDGİRDİ");
  AddPlayerEntry(net::PlayerRecord{player.actor, player.nickname, player.properties});
}

void NetworkServer::OnPlayerLeftRoom(const net::PlayerRecord& player) {
  log().Info("PLAYER LEFT ROOM");
  Object* parent = playerListParent.get();
  if (!parent) return;
  for (Transform* child : parent->transform()->children()) {
    // An entry on its way out is still a child; skipping it keeps the search from stopping at a
    // dead row.
    if (child->object()->destroying()) continue;
    auto* info = child->object()->GetComponent<NetworkPlayerInfo>();
    // Matched by actor number rather than nickname, as two players may carry the same name.
    if (!info || info->player.actor != player.actor) continue;
    child->object()->SetActive(false);
    world()->Destroy(child->object());
    return;
  }
}

void NetworkServer::LeaveRoom() {
  net::NetClient& c = client();
  c.LeaveRoom();
  // Drops the ready mark and the rest, so that they do not follow the player into the next room;
  // JoinRoom sets the skin and isLive anew.
  c.ClearLocalPlayerProperties();
  OnLeaveRoom.Invoke();
}

void NetworkServer::OnDisconnected(net::DisconnectCause cause) {
  log().Info(std::string("Bağlantı kesildi: ") + net::CauseName(cause));
}

// ---- ready check and start

void NetworkServer::LocalPlayerisReady(bool ready) {
  session::SetLocalPlayerProperty(client(), keys::isReady, Value(ready));
}

void NetworkServer::OnPlayerPropertiesUpdate(int32_t actor, const PropertyTable& changed) {
  if (Object* parent = playerListParent.get()) {
    for (Transform* child : parent->transform()->children()) {
      if (child->object()->destroying()) continue;
      auto* info = child->object()->GetComponent<NetworkPlayerInfo>();
      if (!info || info->player.actor != actor) continue;
      // `changed` is read key by key: an absent key leaves that part of the entry as it was, so a
      // skin change does not reset the ready label.
      if (auto ready = session::ReadProperty<bool>(changed, keys::isReady)) {
        info->isReady = *ready;
        info->SetPlayerReady();
      }
      if (auto skin = session::ReadProperty<int32_t>(changed, keys::PlayerSkin))
        info->SetPlayerImage(*skin);
      break;
    }
  }
  // Runs even when no entry matched, because the check reads the client's player properties and
  // not the entries' isReady copies.
  AllPlayersReady();
}

void NetworkServer::OnMasterClientSwitched(int32_t) {
  // The host left while the room came back from its match: the new one ends it.
  if (client().isMasterClient()) EndStartedMatch();
  AllPlayersReady();
}

// Works out whether the match can start: this client must be the host and every listed player must
// have isReady set to true. With three entries and two ready, the host's button is off and the
// hint shows (2/3).
void NetworkServer::AllPlayersReady() {
  Button* button = startButton.get();
  net::NetClient& c = client();
  const bool host = c.isMasterClient();
  int32_t listed = 0, ready = 0;
  // Starts from the host flag, so the button stays off on other clients whatever the players'
  // states.
  bool all = host;
  if (Object* parent = playerListParent.get()) {
    for (Transform* child : parent->transform()->children()) {
      if (child->object()->destroying()) continue;
      auto* info = child->object()->GetComponent<NetworkPlayerInfo>();
      if (!info) continue;
      ++listed;
      // The first entry not ready settles it; the rest are only counted for the hint.
      if (all) log().Info("Checking all ready");
      // Readiness comes from the client's current record. A player it no longer knows, or one
      // without the property, counts as not ready.
      const net::PlayerInfo* p = c.player(info->player.actor);
      if (p && session::ReadProperty<bool>(p->properties, keys::isReady).value_or(false))
        ++ready;
      else
        all = false;
    }
  }
  if (button) button->interactable = all;
  ShowStartHint(host, ready, listed);
}

void NetworkServer::ShowStartHint(bool host, int32_t ready, int32_t listed) {
  Text* label = startHint.get();
  if (!label) return;
  if (!host)
    label->SetText("The host starts the match");
  else if (ready < listed)
    label->SetText("<color=red>Everyone must be READY to start (" + std::to_string(ready) + "/" +
                   std::to_string(listed) + ")</color>");
  else
    label->SetText("<color=green>Everyone is ready</color>");
}

void NetworkServer::StartGame() {
  net::NetClient& c = client();
  if (!c.isMasterClient() || isPressedbutton) return;
  c.automaticallySyncScene = true;
  // Set before the room is marked as started, so that EndStartedMatch cannot take the mark off
  // while the scene loads.
  isPressedbutton = true;
  // This is a map identifier, not a scene number; GetSceneIndex translates it below.
  int32_t map = session::ReadRoomProperty<int32_t>(c, keys::map).value_or(-1);
  if (auto* view = GetComponent<net::NetView>()) {
    // Goes to all clients, this one included, so ShowLoadingScreen is called directly only when
    // there is no view to send through.
    view->RPC(session::rpc::ShowLoadingScreen, net::RpcTarget::All);
  } else {
    log().Warning(describe() + ": no NetView; only this client shows its loading screen");
    ShowLoadingScreen();
  }
  int32_t scene = GetSceneIndex(map);
  if (scene < 0) {
    log().Error(describe() + ": no map with identifier " + std::to_string(map) +
                " in the catalogue; nothing to load");
    return;
  }
  // From now on the room takes back its players only, until it is back in the menu.
  c.SetRoomStarted(true);
  c.LoadLevel(scene);
}

// Searches by m_MapID, so a map's place in the catalogue does not matter: an entry with ID 5 and
// scene 9 gives 9 for 5. The result is -1 when no entry matches, which StartGame tests for.
int32_t NetworkServer::GetSceneIndex(int32_t id) const {
  for (const hollow::Map& m : mapData.Data)
    if (m.m_MapID == id) return m.m_MapSceneID;
  return -1;
}

void NetworkServer::StartOfflineGame() {
  NetworkOfflineRoom* form = offlineRoom.get();
  if (!form) return;
  if (!form->Map) return form->AskForMap();
  // With bots for company the room is hosted on the room service instead (PracticeBots):
  // an offline room holds nobody but this player.
  if (isPressedbutton || form->BotCount() > 0) return;
  // Set before the room opens because the callbacks run inside OpenOfflineRoom and may look at the
  // flag.
  isPressedbutton = true;
  const hollow::Map map = *form->Map;  // the form may change as the connection does
  int32_t mode = form->gameMode ? form->gameMode->value : 0;
  // This path goes to the client directly instead of through CreateRoom, so the name that
  // OnCreatedRoom logs is set by hand.
  requestedRoom_ = "roomlocaloffline";
  // The name typed in the menu, saved or not, is the practice character's.
  if (InputField* field = nickname.get(); field && !field->text.empty())
    client().SetNickname(field->text);
  // The offline room's callbacks run inside this call, in this World.
  World::Scope scope(world());
  OpenOfflineRoom(client(), map, mode);
  ShowLoadingScreen();
}

void NetworkServer::OpenOfflineRoom(net::NetClient& client, const Map& map, int32_t mode) {
  // A live connection is closed before the switch to offline mode; ConnectServer turns the mode
  // off again for the next online session.
  if (client.isConnected()) client.Disconnect();
  client.SetOfflineMode(true);
  // Nobody reads these in an offline room; a placeholder keeps all five keys present.
  const std::string placeholder = "x";
  net::RoomOptions options;
  // Holds the scene ID, the same number LoadLevel gets below, whereas the create-room form stores
  // the map ID under this key.
  options.customProperties = {{std::string(keys::map), Value(map.m_MapSceneID)},
                              {std::string(keys::privateRoom), Value(placeholder)},
                              {std::string(keys::password), Value(placeholder)},
                              {std::string(keys::GameStarted), Value(false)},
                              {std::string(keys::mode), Value(mode)}};
  options.maxPlayers = 1;
  for (auto key : session::kLobbyKeys) options.lobbyKeys.emplace_back(key);
  // The practice character wears the selected skin too, and a name: the stored one,
  // or a word rather than a blank on its tab row.
  Prefs& prefs = client.world().prefs();
  // Set before the room is created, so the skin is already in place when the room's callbacks run.
  SetJoinProperties(client, prefs);
  // StartOfflineGame has already applied a typed name, so the order is typed or current name, then
  // the stored one, then kUnnamedPlayer.
  if (client.nickname().empty()) {
    std::string stored = prefs.GetString(PlayerNameInput::kPlayerNameKey, "");
    client.SetNickname(stored.empty() ? std::string(kUnnamedPlayer) : stored);
  }
  client.CreateRoom("roomlocaloffline", std::move(options));
  client.LoadLevel(map.m_MapSceneID);
}

void NetworkServer::ShowLoadingScreen() {
  // Takes back the ready mark as the match loads, so players have to ready up again before the
  // next start from this room.
  LocalPlayerisReady(false);
  Show(loadingPanel, true);
}

}  // namespace hollow

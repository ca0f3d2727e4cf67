/*
 * Collects the choices for a new room and turns them into a request to the lobby. Awake loads the
 * map catalogue, and Start builds one button per map from it. SetMap stores the picked map and
 * hides the picker; OnEnable forgets the pick and brings the picker back whenever the form opens
 * again. CreateRoom checks the input, hands Options to NetworkServer and hides the form.
 */
#include "lobby/NetworkRoomInfo.h"

#include "lobby/MapUIButton.h"
#include "lobby/NetworkServer.h"
#include "lobby/PlayerNameInput.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(NetworkRoomInfo) {
  t.Field("Name", &NetworkRoomInfo::Name)
      .Field("mapParent", &NetworkRoomInfo::mapParent)
      .Field("mapPrefab", &NetworkRoomInfo::mapPrefab)
      .Field("mapShowcase", &NetworkRoomInfo::mapShowcase)
      .Field("mapName", &NetworkRoomInfo::mapName)
      .Field("errorText", &NetworkRoomInfo::errorText)
      .Field("maksPlayer", &NetworkRoomInfo::maksPlayer)
      .Field("mode", &NetworkRoomInfo::mode)
      .Field("privateRoom", &NetworkRoomInfo::privateRoom)
      .Field("roomName", &NetworkRoomInfo::roomName)
      .Field("password", &NetworkRoomInfo::password);
  t.Operation("CreateRoom", &NetworkRoomInfo::CreateRoom)
      .Operation("ErrorTip", &NetworkRoomInfo::ErrorTip);
}

namespace keys = session::keys;

void NetworkRoomInfo::Awake() {
  MapData = hollow::MapData::FromContent(*world(), describe());
  // Saved before anything writes to the label; taken after a pick, it would hold that map's name
  // and OnEnable would restore the wrong text.
  if (mapName) noMapText_ = mapName->text;
}

std::string NetworkRoomInfo::StoredName() const {
  return world()->prefs().GetString(PlayerNameInput::kPlayerNameKey, "");
}

void NetworkRoomInfo::OnEnable() {
  if (InputField* field = roomName.get()) field->SetText(StoredName() + " s Room");
  Map.reset();
  // The map is forgotten, so is the name of the last one.
  if (mapName) mapName->SetText(noMapText_);
  // With the map forgotten, the picker that SetMap hid is needed again.
  Object* parent = mapParent.get();
  // The picker is the grandparent of mapParent. If either level is missing this is null and
  // nothing is shown or hidden.
  Transform* picker =
      parent && parent->transform()->parent() ? parent->transform()->parent()->parent() : nullptr;
  if (picker) picker->object()->SetActive(true);
}

void NetworkRoomInfo::Start() {
  if (InputField* field = roomName.get()) field->SetText(StoredName() + "'s Room");
  Map.reset();
  Object* parent = mapParent.get();
  if (!parent) {
    log().Warning(describe() + ": no mapParent; no map buttons");
    return;
  }
  for (const hollow::Map& map : MapData.Data) {
    Object* button = world()->Instantiate(mapPrefab, {}, math::Identity(), parent->transform());
    auto* ui = button ? button->GetComponent<MapUIButton>() : nullptr;
    if (!ui) {
      log().Error(describe() + ": the map button \"" + mapPrefab + "\" has no MapUIButton");
      if (button) world()->Destroy(button);
      // The buttons share one template, so after the first failure the rest would fail too and the
      // loop stops.
      return;
    }
    ui->Set(map, this);
  }
}

void NetworkRoomInfo::SetMap(const hollow::Map& map) {
  Map = map;
  if (mapShowcase) mapShowcase->sprite = map.m_MapSprite;
  if (mapName) mapName->SetText(map.m_MapName);
  Object* parent = mapParent.get();
  Transform* picker =
      parent && parent->transform()->parent() ? parent->transform()->parent()->parent() : nullptr;
  if (picker) picker->object()->SetActive(false);
}

void NetworkRoomInfo::ErrorTip(std::string text) {
  if (Text* label = errorText.get()) label->SetText(std::move(text));
}

// A control that is not bound falls back to a default: map ID 0, not private, no password, mode 0.
// CreateRoom has already insisted on a map when it calls this.
net::RoomOptions NetworkRoomInfo::Options() const {
  net::RoomOptions options;
  options.customProperties = {
      {std::string(keys::map), Value(Map ? Map->m_MapID : 0)},
      {std::string(keys::privateRoom), Value(privateRoom ? privateRoom->isOn : false)},
      {std::string(keys::password), Value(password ? password->text : std::string())},
      {std::string(keys::mode), Value(mode ? static_cast<int32_t>(mode->value) : 0)},
      {std::string(keys::GameStarted), Value(false)}};
  // The dropdown counts from two players: option 0 gives 2 and option 2 gives 4. Without the
  // dropdown the room holds 2.
  options.maxPlayers = (maksPlayer ? maksPlayer->value : 0) + 2;
  for (auto key : session::kLobbyKeys) options.lobbyKeys.emplace_back(key);
  return options;
}

void NetworkRoomInfo::CreateRoom() {
  // The checks stop at the first failure, so the name is asked for before the map, and the form
  // stays open for another try.
  if (!roomName || roomName->text.empty()) return ErrorTip("<color=red>İSİM GİR</color>");
  if (!Map) {
    if (mapName) mapName->SetText(kPickAMapFirst);
    return ErrorTip("<color=red>MAP SEÇ</color>");
  }
  ErrorTip("<color=green>ODA KURULUYOR</color>");
  if (NetworkServer* server = NetworkServer::instance) {
    server->CreateRoom(roomName->text, Options());
  } else {
    log().Warning(describe() + ": no lobby in the scene; no room is asked for");
  }
  object()->SetActive(false);
}

}  // namespace hollow

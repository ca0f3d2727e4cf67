/*
 * Shows one listed room as a row of the browser and passes a press on it to the lobby. Awake loads
 * the map catalogue that SetUp needs for the picture. SetUp keeps its own copy of the listing,
 * which TryJoin later hands back to NetworkServer, so the row has to be set up before it is
 * pressed.
 */
#include "lobby/NetworkRoom.h"

#include "lobby/NetworkServer.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(NetworkRoom) {
  t.Field("roomNameText", &NetworkRoom::roomNameText)
      .Field("roomPlayerCountText", &NetworkRoom::roomPlayerCountText)
      .Field("roomModeText", &NetworkRoom::roomModeText)
      .Field("roomMapIcon", &NetworkRoom::roomMapIcon)
      .Field("lockedIcon", &NetworkRoom::lockedIcon)
      .Field("startedLabel", &NetworkRoom::startedLabel)
      .Field("sv", &NetworkRoom::sv)
      .Field("lockedRoom", &NetworkRoom::lockedRoom);
  t.Operation("TryJoin", &NetworkRoom::TryJoin);
}

namespace keys = session::keys;

void NetworkRoom::Awake() {
  mapdata = hollow::MapData::FromContent(*world(), describe());
}

void NetworkRoom::SetUp(const net::RoomListEntry& room, NetworkServer* server) {
  sv = Ref<NetworkServer>(server);
  info = room;
  if (Text* label = roomNameText.get()) label->SetText(room.name);
  // A listing without a mode yields -1, which the range check at the end rejects.
  int32_t mode = session::ReadProperty<int32_t>(room.properties, keys::mode).value_or(-1);
  log().Info(std::to_string(mode));
  if (Text* label = roomPlayerCountText.get())
    label->SetText(std::to_string(room.playerCount) + "/" + std::to_string(room.maxPlayers));
  int32_t map = session::ReadProperty<int32_t>(room.properties, keys::map).value_or(-1);
  log().Info(std::to_string(map));
  // The service lists a marker in place of the password: locked when it is not empty.
  auto lock = session::ReadProperty<std::string>(room.properties, keys::password);
  lockedRoom = lock && !lock->empty();
  if (Object* icon = lockedIcon.get()) icon->SetActive(lockedRoom);
  if (Object* label = startedLabel.get()) label->SetActive(room.started);
  if (Image* icon = roomMapIcon.get()) {
    // A map outside the catalogue shows no picture.
    icon->sprite = map >= 0 && static_cast<size_t>(map) < mapdata.Data.size()
                       ? mapdata.Data[static_cast<size_t>(map)].m_MapSprite
                       : std::string();
  }
  // The cast lets one comparison cover both ends: -1 becomes 4294967295 and fails like 4 does,
  // leaving the label's text alone, while 0 to 3 index kModes.
  if (static_cast<uint32_t>(mode) <= 3)
    if (Text* label = roomModeText.get())
      label->SetText(std::string(session::kModes[static_cast<size_t>(mode)].roomListLabel));
}

void NetworkRoom::TryJoin() {
  NetworkServer* server = sv.get();
  if (!server) {
    log().Warning(describe() + ": no lobby to join through");
    return;
  }
  // Both ways end in NetworkServer::JoinRoom; a locked room gets there from the prompt, through
  // CheckPassword.
  if (lockedRoom) {
    server->EnterRoomPassword(info);
  } else {
    server->JoinRoom(info);
  }
}

}  // namespace hollow

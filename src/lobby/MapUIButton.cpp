/*
 * Carries one map and passes it to a room form when pressed. Set pairs with ChangeMap and
 * SetOffline with ChangeOfflineMap, each pair sharing its own form reference. A button filled only
 * by SetOffline therefore has no form for ChangeMap, which logs a warning and picks nothing.
 */
#include "lobby/MapUIButton.h"

#include "lobby/NetworkOfflineRoom.h"
#include "lobby/NetworkRoomInfo.h"
#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(MapUIButton) {
  t.Field("foto", &MapUIButton::foto).Field("label", &MapUIButton::label);
  t.Operation("ChangeMap", &MapUIButton::ChangeMap)
      .Operation("ChangeOfflineMap", &MapUIButton::ChangeOfflineMap);
}

void MapUIButton::Set(const hollow::Map& m, NetworkRoomInfo* form) {
  ınfo = Ref<NetworkRoomInfo>(form);
  // Kept as a copy, so a later press does not depend on the caller's map still existing.
  map = m;
  if (foto) foto->sprite = m.m_MapSprite;
  if (label) label->text = m.m_MapName;
}

void MapUIButton::SetOffline(const hollow::Map& m, NetworkOfflineRoom* form) {
  ınfoOffline = Ref<NetworkOfflineRoom>(form);
  map = m;
  if (foto) foto->sprite = m.m_MapSprite;
  if (label) label->text = m.m_MapName;
}

void MapUIButton::ChangeMap() {
  if (NetworkRoomInfo* form = ınfo.get()) {
    form->SetMap(map);
  } else {
    log().Warning(describe() + ": no create-room form to pick the map for");
  }
}

void MapUIButton::ChangeOfflineMap() {
  if (NetworkOfflineRoom* form = ınfoOffline.get()) {
    form->SetMap(map);
  } else {
    log().Warning(describe() + ": no offline form to pick the map for");
  }
}

}  // namespace hollow

#include "lobby/MapUIButton.h"

#include "lobby/NetworkOfflineRoom.h"
#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(MapUIButton) {
  t.Field("label", &MapUIButton::label);
  t.Operation("ChangeOfflineMap", &MapUIButton::ChangeOfflineMap);
}

void MapUIButton::SetOffline(const hollow::Map& m, NetworkOfflineRoom* form) {
  map = m;
  ınfoOffline = Ref<NetworkOfflineRoom>(form);
  if (label) label->text = m.m_MapName;
}

void MapUIButton::ChangeOfflineMap() {
  if (NetworkOfflineRoom* form = ınfoOffline.get()) {
    form->SetMap(map);
  } else {
    log().Warning(describe() + ": no offline form to pick the map for");
  }
}

}  // namespace hollow

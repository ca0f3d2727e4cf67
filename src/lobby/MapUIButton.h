#pragma once
// One map button of a room form: it carries its map and hands it to its form when
// pressed.

#include "lobby/MapData.h"
#include "platform/engine/Behaviour.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace hollow {

class NetworkOfflineRoom;
class NetworkRoomInfo;

class MapUIButton : public Behaviour {
  HOLLOW_COMPONENT(MapUIButton, Behaviour)

 public:
  hollow::Map map;
  Ref<Image> foto;                      // the map's picture
  Ref<Text> label;                      // the map's name
  Ref<NetworkRoomInfo> ınfo;            // the create-room form that owns the button
  Ref<NetworkOfflineRoom> ınfoOffline;  // the offline form that owns the button

  void Set(const hollow::Map& m, NetworkRoomInfo* form);
  void SetOffline(const hollow::Map& m, NetworkOfflineRoom* form);
  void ChangeMap();
  void ChangeOfflineMap();
};

}  // namespace hollow

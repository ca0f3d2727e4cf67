#pragma once
// One map button of a room form: it carries its map and hands it to its form when
// pressed.

#include "lobby/MapData.h"
#include "platform/engine/Behaviour.h"
#include "platform/ui/Text.h"

namespace hollow {

class NetworkOfflineRoom;

class MapUIButton : public Behaviour {
  HOLLOW_COMPONENT(MapUIButton, Behaviour)

 public:
  hollow::Map map;
  Ref<NetworkOfflineRoom> ınfoOffline;  // the offline form that owns the button
  Ref<Text> label;                      // shows the map's name

  void SetOffline(const hollow::Map& m, NetworkOfflineRoom* form);
  void ChangeOfflineMap();
};

}  // namespace hollow

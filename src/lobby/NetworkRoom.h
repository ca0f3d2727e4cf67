#pragma once
// One room browser entry: the listed room's name, player count, mode, map picture
// and lock; pressing it opens the password prompt for a locked room or joins.

#include "lobby/MapData.h"
#include "platform/engine/Behaviour.h"
#include "platform/net/Protocol.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace hollow {

class NetworkServer;

class NetworkRoom : public Behaviour {
  HOLLOW_COMPONENT(NetworkRoom, Behaviour)

 public:
  Ref<Text> roomNameText;
  Ref<Text> roomPlayerCountText;  ///< "2/4"
  Ref<Text> roomModeText;
  Ref<Image> roomMapIcon;
  ObjectRef lockedIcon;     ///< shown for a room with a password
  ObjectRef startedLabel;   ///< shown for a room whose match runs: only its players get in
  hollow::MapData mapdata;  ///< the map catalogue, read from the content at creation
  Ref<NetworkServer> sv;
  net::RoomListEntry info;
  bool lockedRoom = false;

  /// Fills the entry from a listed room.
  void SetUp(const net::RoomListEntry& room, NetworkServer* server);
  /// The entry's button: the password prompt for a locked room, else the join.
  void TryJoin();

 protected:
  void Awake() override;
};

}  // namespace hollow

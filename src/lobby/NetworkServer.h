#pragma once
// The lobby component of the menu scene. This holds its offline practice start; the
// online lobby handling joins it later.

#include "lobby/MapData.h"
#include "platform/engine/World.h"
#include "platform/net/NetCallbacks.h"
#include "platform/net/Protocol.h"
#include "platform/ui/Button.h"

namespace hollow {

class NetworkOfflineRoom;
namespace net {
class NetClient;
}

class NetworkServer : public Behaviour, public net::NetCallbacks {
  HOLLOW_COMPONENT(NetworkServer, Behaviour)

 public:
  static inline PerWorld<NetworkServer> instance;

  Ref<Button> startButton;
  Ref<NetworkOfflineRoom> offlineRoom;
  bool isPressedbutton = false;
  ObjectRef loadingPanel;

  void CreateRoom(std::string name, net::RoomOptions options);
  void StartOfflineGame();
  void ShowLoadingScreen();
  void LocalPlayerisReady(bool ready);

  /// The offline start itself: a local room for one player on `map` in `mode` (all five
  /// lobby keys present), then the map's scene loading. The start button and the
  /// headless driver both begin a practice game with it.
  static void OpenOfflineRoom(net::NetClient& client, const Map& map, int32_t mode);

 protected:
  void Awake() override;
};

}  // namespace hollow

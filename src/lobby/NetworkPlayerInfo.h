#pragma once
// One entry of the room view's player list: the player's nickname, a portrait of the
// player's skin and a ready label; the local player's own entry carries the ready
// toggle.

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/net/Protocol.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/PlayerSkinData.h"

namespace hollow {

class NetworkServer;

class NetworkPlayerInfo : public Behaviour {
  HOLLOW_COMPONENT(NetworkPlayerInfo, Behaviour)

 public:
  static constexpr const char* kReady = "<color=green>READY</color>";
  static constexpr const char* kNotReady = "<color=red>NO READY</color>";

  Ref<Text> playerName;
  Ref<Text> isReadyText;
  Ref<Button> readyButton;  ///< bound only on the local player's entry
  bool isReady = false;     ///< the entry's copy of the player's "isReady"
  net::PlayerRecord player;
  Ref<Image> image;  ///< the skin portrait
  /// The skin catalogue, a file of the content folder.
  std::string Data = PlayerSkinData::kDefaultFile;
  int32_t skinID = -1;  ///< the skin the portrait was last set for; -1 before the first

  /// Fills the entry for `player`, made by `server`.
  void Inıtıalize(const net::PlayerRecord& player, NetworkServer* server);
  /// The ready label from `isReady`.
  void SetPlayerReady();
  /// The portrait of skin `id` in the catalogue; no picture for an ID it does not hold.
  void SetPlayerImage(int32_t id);
  /// The local entry's ready toggle: flips "isReady" for the local player.
  void ToggleReady();

 private:
  Ref<NetworkServer> sv;
  uint64_t readyListener_ = 0;
};

}  // namespace hollow

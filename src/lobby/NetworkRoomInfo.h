#pragma once
// The create-room form: the room's name, a map picked from the catalogue's buttons,
// the mode, the maximum player count, a password and the private flag.

#include <optional>
#include <string>

#include "lobby/MapData.h"
#include "platform/engine/Behaviour.h"
#include "platform/net/Protocol.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace hollow {

class PlayerNameInput;

class NetworkRoomInfo : public Behaviour {
  HOLLOW_COMPONENT(NetworkRoomInfo, Behaviour)

 public:
  std::optional<hollow::Map> Map;  ///< the chosen map; empty until one is picked
  hollow::MapData MapData;         ///< the map catalogue, read from the content at creation
  Ref<PlayerNameInput> Name;       ///< the name field; the form does not use it
  ObjectRef mapParent;             ///< holds the map buttons; two levels up: the map picker
  std::string mapPrefab;           ///< template of one map button (a MapUIButton)
  Ref<Image> mapShowcase;
  Ref<Text> mapName;
  Ref<Text> errorText;       ///< validation and progress
  Ref<Dropdown> maksPlayer;  ///< option i: i + 2 players
  Ref<Dropdown> mode;        ///< option index = "mode"
  Ref<Toggle> privateRoom;
  Ref<InputField> roomName;
  Ref<InputField> password;  ///< empty for an open room

  void SetMap(const hollow::Map& map);
  /// Checks the name and the map, then asks the lobby for the room and hides the form.
  void CreateRoom();
  void ErrorTip(std::string text);
  /// The room options the form stands for now.
  net::RoomOptions Options() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;

 private:
  std::string StoredName() const;
  std::string noMapText_;  // what `mapName` says before a map is picked
};

}  // namespace hollow

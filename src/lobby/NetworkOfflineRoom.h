#pragma once
// The offline form: the player picks a map (one button per map of the catalogue) and
// a mode for an offline practice game.

#include <optional>
#include <string>

#include "lobby/MapData.h"
#include "platform/engine/Behaviour.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace hollow {

class NetworkOfflineRoom : public Behaviour {
  HOLLOW_COMPONENT(NetworkOfflineRoom, Behaviour)

 public:
  std::optional<hollow::Map> Map;  // the chosen map; empty until one is picked
  hollow::MapData MapData;         // the map catalogue, read from the content at creation
  ObjectRef mapParent;             // container of the map buttons
  std::string mapPrefab;           // template of one map button (a MapUIButton)
  Ref<Image> mapShowcase;
  Ref<Text> mapName;
  Ref<Dropdown> gameMode;  // option index = "mode" value
  Ref<Dropdown> bots;      // option index = bots for company, 0..3

  /// Bots chosen for company; 0 without the choice.
  int32_t BotCount() const;

  void SetMapButtons();
  void SetMap(const hollow::Map& map);
  /// Start was pressed without a map: the map's name label asks for one.
  void AskForMap();

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace hollow

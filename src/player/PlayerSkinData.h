#pragma once
// The skin catalogue that the character's appearance, the store and the lobby list
// share. It is a content file:
//   {"allSkins": [{"ID": 0, "characterName": "Drifter", "portrait": "portraits/Drifter.png",
//                  "coinPrice": 0, "avatar": "Humanoid", ...}, ...]}
// IDs are expected to be unique; a lookup takes the first entry with the ID.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/PlayerSkin.h"

namespace hollow {

class World;

class PlayerSkinData {
 public:
  /// The game's catalogue, relative to the content folder.
  static constexpr const char* kDefaultFile = "skins.json";

  std::vector<PlayerSkin> allSkins;  ///< in catalogue order

  /// The first entry whose ID is `id`; nullptr when there is none. Valid while the
  /// catalogue lives.
  const PlayerSkin* Find(int32_t id) const;

  /// Reads the catalogue at `path`. On failure returns nothing and sets `error` to
  /// one line naming `label` and the entry at fault.
  static std::optional<PlayerSkinData> Load(const std::string& path, const std::string& label,
                                            std::string& error);
  /// The catalogue `file` (relative to the content folder) of `world`, read once per
  /// World; a file that cannot be read is logged once and gives an empty catalogue.
  static const PlayerSkinData& Of(World& world, const std::string& file = kDefaultFile);
};

}  // namespace hollow

#pragma once
// The map catalogue: every playable map with its identifier (the room property
// "map") and the build index of its scene. The room browser picks a map's picture by
// position and the start command finds a map by identifier, so a catalogue keeps
// the map of identifier n at position n.
//
// It is read from the "maps" list of a content file:
//   {"maps": [{"m_MapID": 0, "m_MapSceneID": 2, "m_MapName": "Test Map", "m_MapSprite": ""}]}

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hollow {

class World;

/// One playable map.
struct Map {
  int32_t m_MapID = 0;        ///< stored in the room property "map"
  int32_t m_MapSceneID = -1;  ///< build index of the map's scene
  std::string m_MapName;      ///< display name
  std::string m_MapSprite;    ///< display picture, by name in the content
};

/// What a map form says when it is sent on without a map.
inline constexpr const char* kPickAMapFirst = "<color=red>Pick a map first</color>";

class MapData {
 public:
  std::vector<Map> Data;  ///< in catalogue order

  /// Reads the "maps" list of the JSON file at `path`. On failure returns nothing and
  /// sets `error` to one line naming `label` and the entry at fault.
  static std::optional<MapData> Load(const std::string& path, const std::string& label,
                                     std::string& error);
  /// The catalogue of the game's content (content/scenes.json); empty, with an error
  /// logged for `who`, when it cannot be read.
  static MapData FromContent(World& world, const std::string& who);
};

}  // namespace hollow

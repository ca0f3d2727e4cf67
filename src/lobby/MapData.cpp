/*
 * Reads the map catalogue from JSON, checking each entry as it goes. Load stops at the first bad
 * entry and returns nothing, so a caller does not get half a list; FromContent turns that failure
 * into a logged error and an empty catalogue.
 */
#include "lobby/MapData.h"

#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"

namespace hollow {

namespace {
bool ReadInt(const nlohmann::json& e, const char* key, int32_t& out) {
  auto it = e.find(key);
  if (it == e.end() || !it->is_number_integer()) return false;
  // Read as 64 bits first, so that a value such as 3000000000 is refused instead of being narrowed
  // to a wrong int32_t.
  const auto v = it->get<int64_t>();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return false;
  out = static_cast<int32_t>(v);
  return true;
}

// Fails only when the key is present with another type; a missing key leaves `out` at its default.
bool ReadString(const nlohmann::json& e, const char* key, std::string& out) {
  auto it = e.find(key);
  if (it == e.end()) return true;  // names and pictures are optional
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}
}  // namespace

std::optional<MapData> MapData::Load(const std::string& path, const std::string& label,
                                     std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = label + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The false argument turns exceptions off: a syntax error gives a discarded value, which the
  // next test catches.
  auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("maps") || !j["maps"].is_array()) {
    error = label + ": expected {\"maps\": [{\"m_MapID\": ..., \"m_MapSceneID\": ...}, ...]}";
    return std::nullopt;
  }
  MapData data;
  const auto& list = j["maps"];
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    Map m;
    // Positions count from 0, so an error in the second entry names /maps/1.
    const std::string where = label + ": /maps/" + std::to_string(i) + ": ";
    if (!e.is_object() || !ReadInt(e, "m_MapID", m.m_MapID) ||
        !ReadInt(e, "m_MapSceneID", m.m_MapSceneID)) {
      error = where + "each map needs an int \"m_MapID\" and an int \"m_MapSceneID\"";
      return std::nullopt;
    }
    if (!ReadString(e, "m_MapName", m.m_MapName) || !ReadString(e, "m_MapSprite", m.m_MapSprite)) {
      error = where + "\"m_MapName\" and \"m_MapSprite\" are strings";
      return std::nullopt;
    }
    // Entries keep the file's order, because NetworkRoom uses a room's map number as an index into
    // Data.
    data.Data.push_back(std::move(m));
  }
  return data;
}

MapData MapData::FromContent(World& world, const std::string& who) {
  std::string error;
  auto data = Load(world.scenes().ContentPath("scenes.json"), "content/scenes.json", error);
  if (data) return std::move(*data);
  world.log().Error(who + ": " + error);
  return {};
}

}  // namespace hollow

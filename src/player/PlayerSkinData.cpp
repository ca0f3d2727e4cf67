/*
 * Reads skin catalogues from JSON, checks them entry by entry and keeps one parsed copy per World
 * and file. Of looks in the World's cache and calls Load only on a miss. Load hands each field to
 * the matching Read overload and stops at the first fault, so a catalogue is taken whole or not at
 * all. Find searches the entries of a loaded catalogue.
 */
#include "player/PlayerSkinData.h"

#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"

namespace hollow {

namespace {

using nlohmann::json;

// Each reader leaves `out` as it is when the key is absent (every field but the ID
// is optional) and answers false for a value of the wrong type.
bool Read(const json& e, const char* key, int32_t& out) {
  auto it = e.find(key);
  if (it == e.end()) return true;
  // A number written with a fraction, even 5.0, is parsed as a float and refused here.
  if (!it->is_number_integer()) return false;
  const auto v = it->get<int64_t>();
  // Tested in 64 bits before the cast: 3000000000 is a valid JSON integer but does not fit an
  // int32_t, so it is refused.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    return false;
  out = static_cast<int32_t>(v);
  return true;
}
bool Read(const json& e, const char* key, std::string& out) {
  auto it = e.find(key);
  if (it == e.end()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}
bool Read(const json& e, const char* key, bool& out) {
  auto it = e.find(key);
  if (it == e.end()) return true;
  if (!it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}
bool Read(const json& e, const char* key, Vec3& out) {
  auto it = e.find(key);
  if (it == e.end()) return true;
  if (!it->is_array() || it->size() != 3) return false;
  for (const auto& n : *it)
    if (!n.is_number()) return false;
  out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
  return true;
}

// Catalogues already read, per World and file.
struct Catalogues {
  std::map<std::string, PlayerSkinData, std::less<>> byFile;
};

}  // namespace

// The pointer leads into allSkins, so it must not be kept across a change to that vector.
const PlayerSkin* PlayerSkinData::Find(int32_t id) const {
  for (const PlayerSkin& skin : allSkins)
    if (skin.ID == id) return &skin;
  return nullptr;
}

std::optional<PlayerSkinData> PlayerSkinData::Load(const std::string& path,
                                                   const std::string& label, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = label + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // test catches along with a wrong shape.
  json j = json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("allSkins") || !j["allSkins"].is_array()) {
    error = label + ": expected {\"allSkins\": [{\"ID\": ..., \"characterName\": ...}, ...]}";
    return std::nullopt;
  }
  PlayerSkinData data;
  const json& list = j["allSkins"];
  for (size_t i = 0; i < list.size(); ++i) {
    const json& e = list[i];
    // For the third entry of the default file, called through Of, this reads "content/skins.json:
    // /allSkins/2: ".
    const std::string where = label + ": /allSkins/" + std::to_string(i) + ": ";
    PlayerSkin s;
    // The presence of the ID is tested on its own, because Read accepts an absent key and would
    // leave the ID at 0, which a real skin may have.
    if (!e.is_object() || !e.contains("ID") || !Read(e, "ID", s.ID)) {
      error = where + "each skin needs an int \"ID\"";
      return std::nullopt;
    }
    const char* bad = nullptr;
    // The chain ends at the first field that fails, so the error names one field even when several
    // are wrong.
    if (!Read(e, "characterName", s.characterName))
      bad = "characterName";
    else if (!Read(e, "characterTag", s.characterTag))
      bad = "characterTag";
    else if (!Read(e, "portrait", s.portrait))
      bad = "portrait";
    else if (!Read(e, "realMoney", s.realMoney))
      bad = "realMoney";
    else if (!Read(e, "realMoneyCount", s.realMoneyCount))
      bad = "realMoneyCount";
    else if (!Read(e, "coinPrice", s.coinPrice))
      bad = "coinPrice";
    else if (!Read(e, "watchAdsCount", s.watchAdsCount))
      bad = "watchAdsCount";
    else if (!Read(e, "pelvisOffset", s.pelvisOffset))
      bad = "pelvisOffset";
    else if (!Read(e, "pelvisRotation", s.pelvisRotation))
      bad = "pelvisRotation";
    else if (!Read(e, "avatar", s.avatar))
      bad = "avatar";
    else if (!Read(e, "skinPlayer", s.skinPlayer))
      bad = "skinPlayer";
    if (bad) {
      error = where + "\"" + bad + "\" has the wrong type";
      return std::nullopt;
    }
    // The name becomes a template path: keep it a plain name.
    if (s.characterName.empty() || s.characterName.find_first_of("/\\") != std::string::npos ||
        s.characterName == "." || s.characterName == "..") {
      error = where + "\"characterName\" must be a plain, non-empty name";
      return std::nullopt;
    }
    data.allSkins.push_back(std::move(s));
  }
  return data;
}

const PlayerSkinData& PlayerSkinData::Of(World& world, const std::string& file) {
  Catalogues& cache = world.state<Catalogues>();
  if (auto it = cache.byFile.find(file); it != cache.byFile.end()) return it->second;
  std::string error;
  std::optional<PlayerSkinData> data =
      Load(world.scenes().ContentPath(file), "content/" + file, error);
  if (!data) {
    world.log().Error(error + "; no skins");
    // The empty catalogue is cached like a good one, so later calls neither read the file again
    // nor repeat the error.
    data.emplace();
  }
  // A std::map keeps its elements in place when others are added, so references returned earlier
  // stay valid as more files are loaded.
  return cache.byFile.emplace(file, std::move(*data)).first->second;
}

}  // namespace hollow

/*
 * Converts the start-up record to and from JSON text. FromJson checks size, syntax and types in
 * turn and gives up at the first fault, so a caller gets a complete record or none. The scene
 * field conversion goes through the same reader.
 */
#include "economy/ConfigData.h"

#include <nlohmann/json.hpp>

namespace hollow {
namespace {

struct StringKey {
  const char* key;
  std::string ConfigData::*field;
};

// Reading and writing both walk this table, so a new string field needs a line here to take part
// in either. The order is also the order of the keys written.
constexpr StringKey kStringKeys[] = {
    {"playerName", &ConfigData::playerName},
    {"gameVersion", &ConfigData::gameVersion},
    {"URL", &ConfigData::URL},
    {"İNFO", &ConfigData::İNFO},
    {"Discord", &ConfigData::Discord},
    {"Instagram", &ConfigData::Instagram},
    {"Youtube", &ConfigData::Youtube},
    {"Twitter", &ConfigData::Twitter},
};

}  // namespace

std::optional<ConfigData> ConfigData::FromJson(std::string_view text, std::string& error) {
  if (text.empty()) {
    error = "the document is empty";
    return std::nullopt;
  }
  if (text.size() > kMaxBytes) {
    error = "the document is " + std::to_string(text.size()) + " bytes, more than the " +
            std::to_string(kMaxBytes) + " allowed";
    return std::nullopt;
  }
  // With exceptions switched off, a syntax error gives a discarded value, which the next test
  // catches.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    error = "the document is not JSON";
    return std::nullopt;
  }
  if (!doc.is_object()) {
    error = "the document is not a JSON object";
    return std::nullopt;
  }
  ConfigData data;
  if (auto it = doc.find("Popup"); it != doc.end()) {
    if (!it->is_boolean()) {
      error = "\"Popup\" is not true or false";
      return std::nullopt;
    }
    data.Popup = it->get<bool>();
  }
  for (const StringKey& k : kStringKeys) {
    auto it = doc.find(k.key);
    if (it == doc.end()) continue;
    if (!it->is_string()) {
      error = std::string("\"") + k.key + "\" is not a string";
      return std::nullopt;
    }
    data.*k.field = it->get<std::string>();
  }
  return data;
}

std::string ConfigData::ToJson() const {
  nlohmann::ordered_json doc;
  doc["Popup"] = Popup;
  // The ordered document keeps insertion order: "Popup" first, then the table's keys.
  for (const StringKey& k : kStringKeys) doc[k.key] = this->*k.field;
  return doc.dump();
}

bool FieldTraits<ConfigData>::FromValue(const Value& v, ConfigData& out) {
  std::string text;
  if (!FieldTraits<std::string>::FromValue(v, text)) return false;
  std::string error;
  auto data = ConfigData::FromJson(text, error);
  if (!data) return false;
  // `out` is assigned only after a successful read, so a bad text leaves the earlier record
  // untouched.
  out = std::move(*data);
  return true;
}

}  // namespace hollow

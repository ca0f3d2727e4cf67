#pragma once
// The start-up configuration the remote configuration service hands out under
// "Game_Start_Data": one JSON object whose keys are these field names. Reading it
// builds a new record: a missing key leaves its field false or empty, unknown keys
// are ignored, and anything else (not JSON, not an object, a key of the wrong type,
// a document beyond kMaxBytes) makes the document unreadable.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/FieldTraits.h"

namespace hollow {

struct ConfigData {
  /// Beyond this many bytes a document is refused unread.
  static constexpr size_t kMaxBytes = 64 * 1024;

  bool Popup = false;       ///< an outdated build shows the update popup
  std::string playerName;   ///< not interpreted
  std::string gameVersion;  ///< the released version
  std::string URL;          ///< the update button's link
  std::string İNFO;         ///< not interpreted
  std::string Discord;
  std::string Instagram;
  std::string Youtube;
  std::string Twitter;

  /// Reads a document; nothing, with `error` saying what is wrong, when it is unreadable.
  static std::optional<ConfigData> FromJson(std::string_view text, std::string& error);
  /// The document of this record, every key written.
  std::string ToJson() const;
};

/// A scene writes a ConfigData as the text of its JSON document.
template <>
struct FieldTraits<ConfigData> {
  static FieldType Type() { return {FieldType::Kind::String}; }
  static bool FromValue(const Value& v, ConfigData& out);
  static Value ToValue(const ConfigData& data) { return Value(data.ToJson()); }
};

}  // namespace hollow

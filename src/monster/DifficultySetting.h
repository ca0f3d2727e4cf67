#pragma once
// One tuning override of the monster: the exact name of a field of its brain and the
// value to give it. Template files write it as "fieldName=value".

#include <charconv>
#include <string>

#include "platform/engine/FieldTraits.h"

namespace hollow {

/// The brain's tuning level, chosen from the match mode when the monster starts.
enum class DifficultyLevel : int32_t { Easy = 0, Medium = 1, Hard = 2 };

struct DifficultySetting {
  std::string parameterName;
  float value = 0;
};

template <>
struct FieldTraits<DifficultySetting> {
  static FieldType Type() { return {FieldType::Kind::String}; }
  static bool FromValue(const Value& v, DifficultySetting& out) {
    const std::string* text = v.asString();
    if (!text) return false;
    size_t eq = text->find('=');
    if (eq == 0 || eq == std::string::npos) return false;
    DifficultySetting s;
    s.parameterName = text->substr(0, eq);
    const char* end = text->data() + text->size();
    auto [rest, error] = std::from_chars(text->data() + eq + 1, end, s.value);
    if (error != std::errc() || rest != end) return false;
    out = std::move(s);
    return true;
  }
  static Value ToValue(const DifficultySetting& s) {
    return Value(s.parameterName + "=" + std::to_string(s.value));
  }
};

}  // namespace hollow

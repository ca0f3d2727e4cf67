#pragma once
// How a 2-vector reads from a scene file: [x, y].

#include "platform/engine/FieldTraits.h"

namespace hollow {

template <>
struct FieldTraits<Vec2> {
  static FieldType Type() { return {FieldType::Kind::List, FieldType::Kind::Float}; }
  static bool FromValue(const Value& v, Vec2& out) {
    auto list = v.asList();
    if (!list || list->size() != 2) return false;
    Vec2 p;
    if (!(*list)[0].toFloat(p.x) || !(*list)[1].toFloat(p.y)) return false;
    out = p;
    return true;
  }
  static Value ToValue(Vec2 v) { return Value(ValueList{Value(v.x), Value(v.y)}); }
};

}  // namespace hollow

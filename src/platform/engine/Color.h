#pragma once
// An RGBA colour, each channel 0..1. Scene files write it as [r, g, b] or [r, g, b, a].

#include "platform/engine/FieldTraits.h"

namespace hollow {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;

  static Color White() { return {1, 1, 1, 1}; }
  static Color Black() { return {0, 0, 0, 1}; }
  static Color Red() { return {1, 0, 0, 1}; }
  static Color Green() { return {0, 1, 0, 1}; }
  static Color Clear() { return {0, 0, 0, 0}; }
};

template <>
struct FieldTraits<Color> {
  static FieldType Type() { return {FieldType::Kind::List, FieldType::Kind::Float}; }
  static bool FromValue(const Value& v, Color& out) {
    auto list = v.asList();
    if (!list || (list->size() != 3 && list->size() != 4)) return false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < list->size(); ++i)
      if (!(*list)[i].toFloat(c[i])) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  static Value ToValue(const Color& c) {
    return Value(ValueList{Value(c.r), Value(c.g), Value(c.b), Value(c.a)});
  }
};

}  // namespace hollow

#pragma once
// How a C++ field type reads from and writes to a Value; used by reflection for
// scene files, scene-event arguments, delayed calls and remote calls.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Value.h"

namespace hollow {

class Component;
class TypeInfo;

struct FieldType {
  enum class Kind : uint8_t {
    Bool,
    Int,
    Float,
    String,
    Vec3,
    Quat,
    Object,
    Component,
    Event,
    List
  };
  Kind kind = Kind::Int;
  Kind element = Kind::Int;  // for List
  // For Component and List of Component. A function, so that a class may hold
  // references to its own kind while its type is being described.
  const TypeInfo& (*componentType)() = nullptr;
  const TypeInfo* component() const { return componentType ? &componentType() : nullptr; }
};

/// "bool", "int", ..., "list of component Door".
std::string Describe(const FieldType& type);

namespace detail {
/// The component of `type` that `v` names: a component reference of that type, or
/// the first such component of a referenced object. `ok` is false when `v` is of
/// another kind or names a component of another type.
Component* ComponentOfType(const Value& v, const TypeInfo& type, bool& ok);
}  // namespace detail

template <class T, class = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
  static FieldType Type() { return {FieldType::Kind::Bool}; }
  static bool FromValue(const Value& v, bool& out) {
    if (auto b = v.asBool()) return out = *b, true;
    return false;
  }
  static Value ToValue(bool v) { return Value(v); }
};

template <>
struct FieldTraits<int32_t> {
  static FieldType Type() { return {FieldType::Kind::Int}; }
  static bool FromValue(const Value& v, int32_t& out) {
    if (auto i = v.asInt()) return out = *i, true;
    return false;
  }
  static Value ToValue(int32_t v) { return Value(v); }
};

/// Enumerations travel as their int value.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static FieldType Type() { return {FieldType::Kind::Int}; }
  static bool FromValue(const Value& v, E& out) {
    if (auto i = v.asInt()) return out = static_cast<E>(*i), true;
    return false;
  }
  static Value ToValue(E v) { return Value(static_cast<int32_t>(v)); }
};

template <>
struct FieldTraits<float> {
  static FieldType Type() { return {FieldType::Kind::Float}; }
  static bool FromValue(const Value& v, float& out) { return v.toFloat(out); }
  static Value ToValue(float v) { return Value(v); }
};

template <>
struct FieldTraits<std::string> {
  static FieldType Type() { return {FieldType::Kind::String}; }
  static bool FromValue(const Value& v, std::string& out) {
    if (auto s = v.asString()) return out = *s, true;
    return false;
  }
  static Value ToValue(const std::string& v) { return Value(v); }
};

/// For operation parameters only: the view points into the argument, which lives
/// for the call.
template <>
struct FieldTraits<std::string_view> {
  static FieldType Type() { return {FieldType::Kind::String}; }
  static bool FromValue(const Value& v, std::string_view& out) {
    if (auto s = v.asString()) return out = *s, true;
    return false;
  }
  static Value ToValue(std::string_view v) { return Value(std::string(v)); }
};

template <>
struct FieldTraits<Vec3> {
  static FieldType Type() { return {FieldType::Kind::Vec3}; }
  static bool FromValue(const Value& v, Vec3& out) {
    if (auto p = v.asVec3()) return out = *p, true;
    return false;
  }
  static Value ToValue(Vec3 v) { return Value(v); }
};

template <>
struct FieldTraits<Quat> {
  static FieldType Type() { return {FieldType::Kind::Quat}; }
  static bool FromValue(const Value& v, Quat& out) {
    if (auto q = v.asQuat()) return out = *q, true;
    return false;
  }
  static Value ToValue(Quat v) { return Value(v); }
};

template <>
struct FieldTraits<ObjectRef> {
  static FieldType Type() { return {FieldType::Kind::Object}; }
  static bool FromValue(const Value& v, ObjectRef& out) {
    if (v.isNone()) return out = ObjectRef(), true;
    if (auto o = v.asObject()) return out = *o, true;
    return false;
  }
  static Value ToValue(const ObjectRef& v) { return Value(v); }
};

template <class T>
struct FieldTraits<Ref<T>> {
  static FieldType Type() {
    return {FieldType::Kind::Component, FieldType::Kind::Int, &T::StaticType};
  }
  static bool FromValue(const Value& v, Ref<T>& out) {
    if (v.isNone()) return out = Ref<T>(), true;
    bool ok = false;
    Component* c = detail::ComponentOfType(v, T::StaticType(), ok);
    if (!ok) return false;
    out = Ref<T>(static_cast<T*>(c));
    return true;
  }
  static Value ToValue(const Ref<T>& v) { return Value(Ref<Component>(v.get())); }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static FieldType Type() {
    FieldType e = FieldTraits<T>::Type();
    return {FieldType::Kind::List, e.kind, e.componentType};
  }
  static bool FromValue(const Value& v, std::vector<T>& out) {
    auto list = v.asList();
    if (!list) return false;
    std::vector<T> tmp(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
      T item{};
      if (!FieldTraits<T>::FromValue((*list)[i], item)) return false;
      tmp[i] = std::move(item);
    }
    out = std::move(tmp);
    return true;
  }
  static Value ToValue(const std::vector<T>& v) {
    ValueList list;
    list.reserve(v.size());
    for (const auto& item : v) list.push_back(FieldTraits<T>::ToValue(item));
    return Value(std::move(list));
  }
};

}  // namespace hollow

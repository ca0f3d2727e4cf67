#pragma once
// A dynamically typed value: what scene files, remote calls, delayed calls and
// property tables carry.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace hollow {

class Value;
using ValueList = std::vector<Value>;
/// A property table: string keys to values, as rooms and players carry them.
using PropertyTable = std::map<std::string, Value>;

class Value {
 public:
  enum class Kind : uint8_t { None, Bool, Int, Float, String, Vec3, Quat, Object, Component, List };

  Value() = default;
  Value(bool v) : v_(v) {}
  Value(int32_t v) : v_(v) {}
  Value(float v) : v_(v) {}
  Value(double v) : v_(static_cast<float>(v)) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(Vec3 v) : v_(v) {}
  Value(Quat v) : v_(v) {}
  Value(ObjectRef v) : v_(v) {}
  Value(Ref<Component> v) : v_(v) {}
  Value(ValueList v) : v_(std::move(v)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNone() const { return kind() == Kind::None; }

  /// Typed access; nullptr when the value holds another kind.
  const bool* asBool() const { return std::get_if<bool>(&v_); }
  const int32_t* asInt() const { return std::get_if<int32_t>(&v_); }
  const float* asFloat() const { return std::get_if<float>(&v_); }
  const std::string* asString() const { return std::get_if<std::string>(&v_); }
  const Vec3* asVec3() const { return std::get_if<Vec3>(&v_); }
  const Quat* asQuat() const { return std::get_if<Quat>(&v_); }
  const ObjectRef* asObject() const { return std::get_if<ObjectRef>(&v_); }
  const Ref<Component>* asComponent() const { return std::get_if<Ref<Component>>(&v_); }
  const ValueList* asList() const { return std::get_if<ValueList>(&v_); }

  /// Number as float: a float, or an int widened; false otherwise.
  bool toFloat(float& out) const;

  /// Short text for logs, e.g. `3`, `"abc"`, `(1, 2, 3)`.
  std::string describe() const;

  bool operator==(const Value& o) const;

 private:
  std::variant<std::monostate, bool, int32_t, float, std::string, Vec3, Quat, ObjectRef,
               Ref<Component>, ValueList>
      v_;
};

const char* KindName(Value::Kind kind);

}  // namespace hollow

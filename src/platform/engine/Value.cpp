/*
 * Turns a Value's runtime kind into numbers, log text and names. The kind is the variant's index,
 * so Value::Kind and the variant's type list must keep the same order; describe() relies on that
 * when it dereferences the typed pointers without a check.
 */
#include "platform/engine/Value.h"

#include <sstream>

#include "platform/engine/Object.h"

namespace hollow {

// An int beyond 2^24 can change in the cast: 16777217 becomes 16777216. `out` is left untouched
// when the result is false.
bool Value::toFloat(float& out) const {
  if (auto f = asFloat()) {
    out = *f;
    return true;
  }
  if (auto i = asInt()) {
    out = static_cast<float>(*i);
    return true;
  }
  return false;
}

std::string Value::describe() const {
  std::ostringstream s;
  switch (kind()) {
    case Kind::None:
      s << "none";
      break;
    case Kind::Bool:
      s << (*asBool() ? "true" : "false");
      break;
    case Kind::Int:
      s << *asInt();
      break;
    case Kind::Float:
      s << *asFloat();
      break;
    case Kind::String:
      s << '"' << *asString() << '"';
      break;
    case Kind::Vec3: {
      auto v = *asVec3();
      s << '(' << v.x << ", " << v.y << ", " << v.z << ')';
      break;
    }
    case Kind::Quat: {
      auto q = *asQuat();
      s << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
      break;
    }
    case Kind::Object:
      // The text follows wasSet(); nothing here looks at the object itself.
      s << (asObject()->wasSet() ? "<object>" : "<none>");
      break;
    case Kind::Component:
      s << (asComponent()->wasSet() ? "<component>" : "<none>");
      break;
    case Kind::List: {
      s << '[';
      bool first = true;
      for (const auto& v : *asList()) {
        if (!first) s << ", ";
        first = false;
        s << v.describe();
      }
      s << ']';
      break;
    }
  }
  return s.str();
}

bool Value::operator==(const Value& o) const {
  // Variants compare equal only when they hold the same kind, so Value(1) differs from
  // Value(1.0f).
  return v_ == o.v_;
}

const char* KindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::None:
      return "none";
    case Value::Kind::Bool:
      return "bool";
    case Value::Kind::Int:
      return "int";
    case Value::Kind::Float:
      return "float";
    case Value::Kind::String:
      return "string";
    case Value::Kind::Vec3:
      return "vector";
    case Value::Kind::Quat:
      return "quaternion";
    case Value::Kind::Object:
      return "object";
    case Value::Kind::Component:
      return "component";
    case Value::Kind::List:
      return "list";
  }
  return "?";
}

}  // namespace hollow

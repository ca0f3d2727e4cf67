/*
 * Answers a component's questions about name, world, clock and log through its owning object, so
 * those calls need an owner to be set. It also supplies the handle parts that references are built
 * from, resolves a stored value to a component of a wanted type, and words field types for
 * messages.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Object.h"
#include "platform/engine/World.h"

namespace hollow {

const TypeInfo& Component::StaticType() {
  // Built on the first call, so it is ready whichever static initialiser asks first. The null
  // second argument marks the root of the type chain.
  static const TypeInfo info("Component", nullptr, nullptr);
  return info;
}

Transform* Component::transform() const {
  return object_->transform();
}
World* Component::world() const {
  return object_->world();
}
const std::string& Component::name() const {
  return object_->name();
}
std::string Component::describe() const {
  return object_->name() + " (" + Type().name() + ")";
}
bool Component::destroying() const {
  return destroying_ || object_->destroying();
}
const Time& Component::time() const {
  return object_->world()->time();
}
Log& Component::log() const {
  return object_->world()->log();
}

namespace detail {

void HandleOf(const Object* object, World*& world, uint32_t& index, uint32_t& generation) {
  world = object->world_;
  index = object->slot_;
  generation = object->generation_;
}

void HandleOf(const Component* component, World*& world, uint32_t& index, uint32_t& generation) {
  // A component not yet attached has no owner, so its world comes out null instead of being read
  // through a null pointer.
  world = component->object_ ? component->object_->world() : nullptr;
  index = component->slot_;
  generation = component->generation_;
}

// A null result has two meanings that ok tells apart. With ok true the reference is empty or the
// object has no such component, and a field reading it becomes empty; with ok false the value is
// of the wrong kind or type and the read fails.
Component* ComponentOfType(const Value& v, const TypeInfo& type, bool& ok) {
  ok = true;
  if (auto c = v.asComponent()) {
    Component* comp = c->get();
    if (comp && !comp->Type().IsA(type)) {
      ok = false;
      return nullptr;
    }
    return comp;
  }
  if (auto o = v.asObject()) {
    Object* obj = o->get();
    return obj ? obj->GetComponent(type) : nullptr;
  }
  ok = false;
  return nullptr;
}

}  // namespace detail

std::string Describe(const FieldType& type) {
  auto kind = [&](FieldType::Kind k) -> std::string {
    switch (k) {
      case FieldType::Kind::Bool:
        return "bool";
      case FieldType::Kind::Int:
        return "int";
      case FieldType::Kind::Float:
        return "float";
      case FieldType::Kind::String:
        return "string";
      case FieldType::Kind::Vec3:
        return "vector";
      case FieldType::Kind::Quat:
        return "rotation";
      case FieldType::Kind::Object:
        return "object";
      case FieldType::Kind::Component:
        return "component " + (type.component() ? type.component()->name() : std::string("?"));
      case FieldType::Kind::Event:
        return "event";
      case FieldType::Kind::List:
        return "list";
    }
    return "?";
  };
  // Only one element level is kept, so a list of lists reads "list of list", while a list of Door
  // components reads "list of component Door".
  if (type.kind == FieldType::Kind::List) return "list of " + kind(type.element);
  return kind(type.kind);
}

}  // namespace hollow

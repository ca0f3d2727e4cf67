/*
 * Keeps an object's active state and components in step with its place in the hierarchy. SetActive
 * changes only the object's own flag; RefreshActive combines it with the parent's cached result,
 * runs the behaviour callbacks on a change and then goes down to the children. AddComponent runs
 * the same wake-up for a component added to an object already active, and the lookups skip
 * components being destroyed.
 */
#include "platform/engine/Object.h"

#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"

namespace hollow {

Object::Object(World* world, std::string name) : world_(world), name_(std::move(name)) {}

Object::~Object() = default;

void Object::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    world_->log().Error("Object " + name_ + ": layer " + std::to_string(layer) +
                        " is outside 0..31; kept " + std::to_string(layer_));
    return;
  }
  if (layer_ == layer) return;
  layer_ = layer;
  // Counts real changes only; refused and repeated values return earlier.
  ++world_->layerChanges_;
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

void Object::RefreshActive() {
  // Reads the parent's cached flag, so a parent has to be refreshed before its children, as the
  // recursion below does. A root counts as having an active parent.
  bool parentActive = !transform_->parent() || transform_->parent()->object()->activeInHierarchy_;
  bool now = activeSelf_ && parentActive && !building_ && !destroying_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    // Index loop: a callback may add components to this object.
    for (size_t i = 0; i < components_.size(); ++i) {
      auto* b = dynamic_cast<Behaviour*>(components_[i].get());
      if (!b) continue;
      // awoken_ limits Awake to once per behaviour. The flag is read again because an earlier
      // callback in this loop may have deactivated the object.
      if (now && !b->awoken_ && activeInHierarchy_) {
        b->awoken_ = true;
        b->Awake();
      }
      world_->RefreshBehaviour(b);
      if (!activeInHierarchy_) world_->StopRoutines(b);
    }
  }
  // Children follow whatever this object ended up as.
  std::vector<Transform*> children = transform_->children();
  for (Transform* c : children) c->object()->RefreshActive();
}

Component* Object::AddComponent(const TypeInfo& type) {
  if (type.name() == "Transform") {
    world_->log().Error("AddComponent: " + name_ + " already has a Transform");
    return nullptr;
  }
  std::unique_ptr<Component> c = type.Create();
  if (!c) {
    world_->log().Error("AddComponent: " + type.name() + " cannot be created");
    return nullptr;
  }
  // Taken before the move, which leaves c empty.
  Component* raw = c.get();
  components_.push_back(std::move(c));
  world_->Register(raw, this);
  // On an inactive object awoken_ stays false, and RefreshActive calls Awake when the object first
  // becomes active.
  if (auto* b = dynamic_cast<Behaviour*>(raw); b && activeInHierarchy_) {
    b->awoken_ = true;
    b->Awake();
    world_->RefreshBehaviour(b);
  }
  return raw;
}

Component* Object::GetComponent(const TypeInfo& type) const {
  for (const auto& c : components_)
    if (!c->destroying_ && c->Type().IsA(type)) return c.get();
  return nullptr;
}

Component* Object::GetComponentInChildren(const TypeInfo& type, bool includeInactive) const {
  // An inactive object ends the search for its whole branch, as its descendants are inactive too.
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (Component* c = GetComponent(type)) return c;
  for (Transform* child : transform_->children())
    if (Component* c = child->object()->GetComponentInChildren(type, includeInactive)) return c;
  return nullptr;
}

void Object::CollectInChildren(const TypeInfo& type, bool includeInactive,
                               std::vector<Component*>& out) const {
  if (!includeInactive && !activeInHierarchy_) return;
  // Own components go in before those of the children, the same order in which
  // GetComponentInChildren searches.
  for (const auto& c : components_)
    if (!c->destroying_ && c->Type().IsA(type)) out.push_back(c.get());
  for (Transform* child : transform_->children())
    child->object()->CollectInChildren(type, includeInactive, out);
}

}  // namespace hollow

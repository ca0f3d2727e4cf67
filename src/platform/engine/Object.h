#pragma once
// An object of the scene: name, tag, layer, active flag, a Transform and the
// components attached to it. Objects are owned by their World; hold an ObjectRef
// across frames.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace hollow {

/// Layers the game gives a meaning to.
inline constexpr int DEFAULT_LAYER = 0;
inline constexpr int IGNORE_RAYCAST_LAYER = 2;
inline constexpr int INTERACT_LAYER = 8;
inline constexpr int CAMERA_LAYER = 13;

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  World* world() const { return world_; }
  Transform* transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  /// 0..31; other values are refused with a logged error.
  int layer() const { return layer_; }
  void setLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  /// Active itself and every ancestor active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activating wakes and enables its behaviours; deactivating disables them and
  /// ends their routines, down the hierarchy.
  void SetActive(bool active);

  /// True once Destroy was asked for it (it goes at the end of the frame).
  bool destroying() const { return destroying_; }

  /// Adds a component; Awake and OnEnable run at once if the object is active.
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(T::StaticType()));
  }
  /// nullptr (and a logged error) for an abstract type or a second Transform.
  Component* AddComponent(const TypeInfo& type);

  template <class T>
  T* GetComponent() const {
    return static_cast<T*>(GetComponent(T::StaticType()));
  }
  Component* GetComponent(const TypeInfo& type) const;
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->destroying_ && c->Type().IsA(T::StaticType()))
        out.push_back(static_cast<T*>(c.get()));
    return out;
  }
  /// On this object or a descendant, depth first; inactive ones only if asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return static_cast<T*>(GetComponentInChildren(T::StaticType(), includeInactive));
  }
  Component* GetComponentInChildren(const TypeInfo& type, bool includeInactive) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<Component*> found;
    CollectInChildren(T::StaticType(), includeInactive, found);
    std::vector<T*> out;
    for (auto* c : found) out.push_back(static_cast<T*>(c));
    return out;
  }
  /// On this object or an ancestor.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
      if (auto* c = t->object()->GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Transform;
  friend void detail::HandleOf(const Object*, World*&, uint32_t&, uint32_t&);
  Object(World* world, std::string name);
  void CollectInChildren(const TypeInfo& type, bool includeInactive,
                         std::vector<Component*>& out) const;
  /// Recomputes activeInHierarchy down the tree and runs the lifecycle edges.
  void RefreshActive();

  World* world_;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = DEFAULT_LAYER;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroying_ = false;
  bool building_ = false;  // created by a scene build that has not woken it yet
  bool dontDestroyOnLoad_ = false;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return object_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return object_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return object_->GetComponentInParent<T>();
}

}  // namespace hollow

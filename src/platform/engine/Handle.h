#pragma once
// References to objects and components that know when their target is gone.
// A handle names a slot of its World and the slot's generation; once the target
// is destroyed the slot's generation moves on and the handle reads as empty.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace hollow {

class World;
class Object;
class Component;

namespace detail {
Object* ResolveObject(const World* world, uint32_t index, uint32_t generation);
Component* ResolveComponent(const World* world, uint32_t index, uint32_t generation);
void HandleOf(const Object* object, World*& world, uint32_t& index, uint32_t& generation);
void HandleOf(const Component* component, World*& world, uint32_t& index, uint32_t& generation);
}  // namespace detail

/// A reference to an object; empty when never set or when the object was destroyed.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(const Object* object) {
    if (object) detail::HandleOf(object, world_, index_, generation_);
  }

  Object* get() const {
    return world_ ? detail::ResolveObject(world_, index_, generation_) : nullptr;
  }
  Object* operator->() const { return get(); }
  Object& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  /// True when it was set to an object once, alive or not.
  bool wasSet() const { return world_ != nullptr; }
  /// The World of the object it was set to, alive or not.
  World* world() const { return world_; }
  bool operator==(const ObjectRef& o) const {
    return world_ == o.world_ && index_ == o.index_ && generation_ == o.generation_;
  }

 private:
  World* world_ = nullptr;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

/// A reference to a component of type T (or derived); empty once it is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* component) {
    if (component) detail::HandleOf(component, world_, index_, generation_);
  }
  template <class U>
  requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    return world_ ? static_cast<T*>(detail::ResolveComponent(world_, index_, generation_))
                  : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool wasSet() const { return world_ != nullptr; }
  bool operator==(const Ref& o) const {
    return world_ == o.world_ && index_ == o.index_ && generation_ == o.generation_;
  }

 private:
  World* world_ = nullptr;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace hollow

#pragma once
// The base of everything attached to an Object. Components are owned by their
// object; hold a Ref<T> to one across frames, never a raw pointer.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/TypeInfo.h"

namespace hollow {

class Object;
class Transform;
class World;
struct Time;
class Log;
template <class I>
class Listeners;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  static const TypeInfo& StaticType();
  virtual const TypeInfo& Type() const { return StaticType(); }

  Object* object() const { return object_; }
  Transform* transform() const;
  World* world() const;
  /// The object's name.
  const std::string& name() const;
  /// "ObjectName (TypeName)", as logs show a component.
  std::string describe() const;
  /// True once Destroy was asked for it or its object (it goes at the end of the frame).
  bool destroying() const;

  /// Components on the same object.
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  /// Shortcuts to the world's clock and log.
  const Time& time() const;
  Log& log() const;

 private:
  friend class Object;
  friend class World;
  template <class I>
  friend class Listeners;
  friend void detail::HandleOf(const Component*, World*&, uint32_t&, uint32_t&);
  Object* object_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
  bool destroying_ = false;
};

}  // namespace hollow

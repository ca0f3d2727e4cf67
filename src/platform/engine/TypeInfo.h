#pragma once
// Reflection for component classes: each class declares, in one place, the fields a
// scene file may set and the operations that scene events, delayed calls and remote
// calls may reach by name.
//
//   class Door : public Behaviour {
//     HOLLOW_COMPONENT(Door, Behaviour)
//    public:
//     float speed = 2;
//     void Interact(int viewId);
//   };
//   HOLLOW_TYPE(Door) {            // in Door.cpp
//     t.Field("speed", &Door::speed);
//     t.Rpc("Interact", &Door::Interact);
//   }

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/FieldTraits.h"
#include "platform/engine/Value.h"

namespace hollow {

class Behaviour;
class Component;
class SceneEvent;

/// A behaviour's per-frame calls, as bits of TypeInfo::frameCalls.
enum FrameCall : uint8_t {
  kFixedUpdateCall = 1,
  kUpdateCall = 2,
  kLateUpdateCall = 4,
  kEveryFrameCall = 7,
};

class TypeInfo;

struct FieldInfo {
  std::string name;
  FieldType type;
  std::function<Value(const Component&)> get;
  /// Sets the field; false (and the field unchanged) when `value` does not fit its type.
  std::function<bool(Component&, const Value&)> set;
  /// For event fields: the event inside the component.
  std::function<SceneEvent*(Component&)> event;
};

/// Who may send a remote call: anybody in the room, only the host (the master client
/// when it was sent), only the owner of the object it is sent on, or only the player
/// who holds the object now or the host (the receiver knows the holder and checks
/// NetClient::currentSender itself).
enum class RpcSender : uint8_t { Anyone, Master, Owner, Holder };

struct OperationInfo {
  std::string name;
  bool remote = false;  // may be the target of a remote call
  RpcSender sender = RpcSender::Anyone;
  std::vector<FieldType> params;
  /// Calls the operation; false with `error` set when the arguments do not fit.
  std::function<bool(Component&, std::span<const Value>, std::string* error)> invoke;
};

class TypeInfo {
 public:
  TypeInfo(std::string name, const TypeInfo* base,
           std::function<std::unique_ptr<Component>()> create)
      : name_(std::move(name)), base_(base), create_(std::move(create)) {}

  const std::string& name() const { return name_; }
  const TypeInfo* base() const { return base_; }
  /// True when this type is `other` or derives from it.
  bool IsA(const TypeInfo& other) const;
  /// A new component of this type; nullptr for abstract types.
  std::unique_ptr<Component> Create() const;
  bool creatable() const { return static_cast<bool>(create_); }
  /// Which per-frame calls of Behaviour the class or a base between overrides (bits of
  /// FrameCall): the World skips the others, which do nothing.
  uint8_t frameCalls() const { return frameCalls_; }

  /// Field or operation by exact name, this type's first, then its bases'.
  const FieldInfo* FindField(std::string_view name) const;
  const OperationInfo* FindOperation(std::string_view name) const;
  /// This type's own entries, in declaration order.
  const std::vector<FieldInfo>& fields() const { return fields_; }
  const std::vector<OperationInfo>& operations() const { return operations_; }

  /// A registered type by its class name; nullptr when there is none.
  static const TypeInfo* Find(std::string_view name);
  /// Every registered type, in no particular order.
  static std::vector<const TypeInfo*> All();

 private:
  template <class C>
  friend class TypeBuilder;
  std::string name_;
  const TypeInfo* base_;
  std::function<std::unique_ptr<Component>()> create_;
  uint8_t frameCalls_ = 0;
  std::vector<FieldInfo> fields_;
  std::vector<OperationInfo> operations_;
};

/// Adds a type to the registry; used by HOLLOW_TYPE at static initialisation.
struct TypeRegistrar {
  explicit TypeRegistrar(const TypeInfo& (*type)());
};

namespace detail {
template <class Arg>
bool ArgFrom(const Value& v, std::decay_t<Arg>& out) {
  return FieldTraits<std::decay_t<Arg>>::FromValue(v, out);
}

template <class C, class R, class... A, size_t... I>
bool InvokeWith(C& self, R (C::*fn)(A...), std::span<const Value> args, std::string* error,
                std::index_sequence<I...>) {
  std::tuple<std::decay_t<A>...> converted;
  bool ok = true;
  size_t bad = 0;
  ((ok = ok && (ArgFrom<A>(args[I], std::get<I>(converted)) || ((bad = I), false))), ...);
  if (!ok) {
    if (error) *error = "argument " + std::to_string(bad + 1) + " is " + KindName(args[bad].kind());
    return false;
  }
  (self.*fn)(std::get<I>(converted)...);
  return true;
}
}  // namespace detail

template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  /// A field a scene file may set. `member` may belong to a base of C.
  template <class T, class B>
  requires std::is_base_of_v<B, C> TypeBuilder& Field(const char* name, T B::*member) {
    FieldInfo f;
    f.name = name;
    f.type = FieldTraits<T>::Type();
    f.get = [member](const Component& c) {
      return FieldTraits<T>::ToValue(static_cast<const C&>(c).*member);
    };
    f.set = [member](Component& c, const Value& v) {
      T tmp{};
      if (!FieldTraits<T>::FromValue(v, tmp)) return false;
      static_cast<C&>(c).*member = std::move(tmp);
      return true;
    };
    if constexpr (std::is_same_v<T, SceneEvent>) {
      f.event = [member](Component& c) { return &(static_cast<C&>(c).*member); };
    }
    info_.fields_.push_back(std::move(f));
    return *this;
  }

  /// An operation reachable by name from scene events and delayed calls.
  template <class R, class B, class... A>
  requires std::is_base_of_v<B, C> TypeBuilder& Operation(const char* name, R (B::*fn)(A...)) {
    Add(name, fn, false);
    return *this;
  }

  /// An operation that remote calls may also reach; `sender` says whose calls run.
  template <class R, class B, class... A>
  requires std::is_base_of_v<B, C> TypeBuilder& Rpc(const char* name, R (B::*fn)(A...),
                                                    RpcSender sender = RpcSender::Anyone) {
    Add(name, fn, true);
    info_.operations_.back().sender = sender;
    return *this;
  }

  static TypeInfo Build(const char* name, const TypeInfo* base, void (*describe)(TypeBuilder&)) {
    std::function<std::unique_ptr<Component>()> create;
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
      create = [] { return std::unique_ptr<Component>(new C()); };
    TypeInfo info(name, base, std::move(create));
    info.frameCalls_ = FrameCalls();
    TypeBuilder b(info);
    describe(b);
    return info;
  }

 private:
  // A call that C does not override is still Behaviour's own, empty one. Named through
  // C, which makes this builder a friend, so protected overrides count too.
  static uint8_t FrameCalls() {
    uint8_t calls = 0;
    if constexpr (requires { &C::FixedUpdate; })
      if (!std::is_same_v<decltype(&C::FixedUpdate), void (Behaviour::*)()>)
        calls |= kFixedUpdateCall;
    if constexpr (requires { &C::Update; })
      if (!std::is_same_v<decltype(&C::Update), void (Behaviour::*)()>) calls |= kUpdateCall;
    if constexpr (requires { &C::LateUpdate; })
      if (!std::is_same_v<decltype(&C::LateUpdate), void (Behaviour::*)()>)
        calls |= kLateUpdateCall;
    return calls;
  }

  template <class R, class B, class... A>
  void Add(const char* name, R (B::*fn)(A...), bool remote) {
    OperationInfo op;
    op.name = name;
    op.remote = remote;
    op.params = {FieldTraits<std::decay_t<A>>::Type()...};
    op.invoke = [fn, name = std::string(name)](Component& c, std::span<const Value> args,
                                               std::string* error) {
      if (args.size() != sizeof...(A)) {
        if (error)
          *error = name + " takes " + std::to_string(sizeof...(A)) + " argument(s), got " +
                   std::to_string(args.size());
        return false;
      }
      B& self = static_cast<C&>(c);
      return detail::InvokeWith<B>(self, fn, args, error, std::index_sequence_for<A...>{});
    };
    info_.operations_.push_back(std::move(op));
  }

  TypeInfo& info_;
};

}  // namespace hollow

/// Inside a component class: declares its reflection. Base is the class it derives from.
#define HOLLOW_COMPONENT(Class, Base)               \
  template <class>                                  \
  friend class ::hollow::TypeBuilder;               \
                                                    \
 public:                                            \
  using Super = Base;                               \
  static const ::hollow::TypeInfo& StaticType();    \
  const ::hollow::TypeInfo& Type() const override { \
    return StaticType();                            \
  }                                                 \
                                                    \
 private:

/// In the class's .cpp, followed by a block that fills `t` (a TypeBuilder<Class>).
#define HOLLOW_TYPE(Class)                                                      \
  static void Class##_Describe(::hollow::TypeBuilder<Class>& t);                \
  const ::hollow::TypeInfo& Class::StaticType() {                               \
    static const ::hollow::TypeInfo info = ::hollow::TypeBuilder<Class>::Build( \
        #Class, &Class::Super::StaticType(), &Class##_Describe);                \
    return info;                                                                \
  }                                                                             \
  static const ::hollow::TypeRegistrar Class##_registrar(&Class::StaticType);   \
  static void Class##_Describe([[maybe_unused]] ::hollow::TypeBuilder<Class>& t)

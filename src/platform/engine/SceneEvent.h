#pragma once
// An event field whose calls are wired in the scene file (persistent calls: target
// object, component, operation, optional constant argument) plus listeners added at
// run time. Invocation runs the persistent calls in order, then the listeners.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/engine/FieldTraits.h"
#include "platform/engine/Value.h"

namespace hollow {

struct OperationInfo;

struct PersistentCall {
  ObjectRef target;
  const TypeInfo* component = nullptr;
  const OperationInfo* operation = nullptr;
  std::optional<Value> argument;
};

class SceneEvent {
 public:
  using Listener = std::function<void(const Value&)>;

  void AddPersistentCall(PersistentCall call) { persistent_.push_back(std::move(call)); }
  const std::vector<PersistentCall>& persistentCalls() const { return persistent_; }

  /// Adds a run-time listener; the id removes it again.
  uint64_t AddListener(std::function<void()> listener);
  uint64_t AddListener(Listener listener);
  void RemoveListener(uint64_t id);
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  /// Runs every call in order. A call whose target is gone, or whose component or
  /// operation is missing, is logged and skipped; the rest still run. `dynamic` is
  /// passed to listeners and to one-parameter operations that have no constant.
  void Invoke(const Value& dynamic = Value()) const;

 private:
  struct Entry {
    uint64_t id;
    Listener fn;
  };
  std::vector<PersistentCall> persistent_;
  std::vector<Entry> listeners_;
  uint64_t nextId_ = 1;
};

template <>
struct FieldTraits<SceneEvent> {
  static FieldType Type() { return {FieldType::Kind::Event}; }
  // Events are wired by the scene loader through FieldInfo::event, never set whole.
  static bool FromValue(const Value&, SceneEvent&) { return false; }
  static Value ToValue(const SceneEvent&) { return Value(); }
};

}  // namespace hollow

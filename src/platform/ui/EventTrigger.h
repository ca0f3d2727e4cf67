#pragma once
// Pointer events as scene events (wired in the scene file) and as C++ listeners that
// receive the pointer's data. It takes only the kinds something listens to, so an
// unwired drag still reaches a scroll view above it.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/SceneEvent.h"
#include "platform/ui/PointerHandler.h"

namespace hollow {

class EventTrigger : public PointerHandler {
  HOLLOW_COMPONENT(EventTrigger, PointerHandler)

 public:
  using Listener = std::function<void(const PointerEventData&)>;

  SceneEvent onPointerDown;
  SceneEvent onPointerUp;
  SceneEvent onPointerEnter;
  SceneEvent onPointerExit;
  SceneEvent onPointerClick;
  SceneEvent onBeginDrag;
  SceneEvent onDrag;
  SceneEvent onEndDrag;

  /// Adds a listener for one kind (any kind, Scroll included); the id removes it again.
  /// Listeners run after the scene event of that kind, in adding order.
  uint64_t AddListener(PointerEvent kind, Listener listener);
  void RemoveListener(uint64_t id);

  /// The scene event of `kind`; nullptr for Scroll, which has none.
  SceneEvent* EventOf(PointerEvent kind);
  const SceneEvent* EventOf(PointerEvent kind) const;

  bool Handles(PointerEvent kind) const override;
  void OnPointer(PointerEvent kind, const PointerEventData& data) override;

 private:
  struct Entry {
    uint64_t id;
    PointerEvent kind;
    Listener fn;
  };
  template <class Self>
  static auto EventIn(Self& self, PointerEvent kind) -> decltype(&self.onPointerDown);
  std::vector<Entry> listeners_;
  uint64_t nextId_ = 1;
};

}  // namespace hollow

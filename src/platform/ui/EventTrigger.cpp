/*
 * Routes a pointer event by its kind. EventIn holds the one mapping from kind to scene event; both
 * EventOf overloads use it, and Handles and OnPointer go through them. C++ listeners share a
 * single list and are filtered by kind at dispatch.
 */
#include "platform/ui/EventTrigger.h"

#include <algorithm>

namespace hollow {

HOLLOW_TYPE(EventTrigger) {
  t.Field("onPointerDown", &EventTrigger::onPointerDown)
      .Field("onPointerUp", &EventTrigger::onPointerUp)
      .Field("onPointerEnter", &EventTrigger::onPointerEnter)
      .Field("onPointerExit", &EventTrigger::onPointerExit)
      .Field("onPointerClick", &EventTrigger::onPointerClick)
      .Field("onBeginDrag", &EventTrigger::onBeginDrag)
      .Field("onDrag", &EventTrigger::onDrag)
      .Field("onEndDrag", &EventTrigger::onEndDrag);
}

uint64_t EventTrigger::AddListener(PointerEvent kind, Listener listener) {
  // Ids count up and are not handed out again, so removing with an old id cannot hit a newer
  // listener.
  uint64_t id = nextId_++;
  listeners_.push_back({id, kind, std::move(listener)});
  return id;
}

void EventTrigger::RemoveListener(uint64_t id) {
  std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

// One body serves const and non-const callers: the return type follows Self, so a const trigger
// yields a pointer to a const SceneEvent without a cast.
template <class Self>
auto EventTrigger::EventIn(Self& self, PointerEvent kind) -> decltype(&self.onPointerDown) {
  switch (kind) {
    case PointerEvent::Down:
      return &self.onPointerDown;
    case PointerEvent::Up:
      return &self.onPointerUp;
    case PointerEvent::Enter:
      return &self.onPointerEnter;
    case PointerEvent::Exit:
      return &self.onPointerExit;
    case PointerEvent::Click:
      return &self.onPointerClick;
    case PointerEvent::BeginDrag:
      return &self.onBeginDrag;
    case PointerEvent::Drag:
      return &self.onDrag;
    case PointerEvent::EndDrag:
      return &self.onEndDrag;
    case PointerEvent::Scroll:
      return nullptr;
  }
  return nullptr;
}

SceneEvent* EventTrigger::EventOf(PointerEvent kind) {
  return EventIn(*this, kind);
}

const SceneEvent* EventTrigger::EventOf(PointerEvent kind) const {
  return EventIn(*this, kind);
}

bool EventTrigger::Handles(PointerEvent kind) const {
  const SceneEvent* e = EventOf(kind);
  if (e && (!e->persistentCalls().empty() || e->listenerCount() > 0)) return true;
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [kind](const Entry& l) { return l.kind == kind; });
}

void EventTrigger::OnPointer(PointerEvent kind, const PointerEventData& data) {
  // Runs before the list is copied, so a listener added by this scene event already receives the
  // current pointer event.
  if (SceneEvent* e = EventOf(kind)) e->Invoke();
  // Copies: a listener may add or remove listeners.
  std::vector<Entry> listeners = listeners_;
  // A listener removed during this loop is still called from the copy; one added during it waits
  // for the next event.
  for (const Entry& l : listeners)
    if (l.kind == kind) l.fn(data);
}

}  // namespace hollow

#pragma once
// The base of every component that answers the pointer (mouse or touch). The UI
// system finds the top-most control under a pointer and hands each event to the
// nearest object, from that control up through its ancestors, that has an enabled
// handler taking events of that kind; every such handler on that object gets it.

#include <cstdint>

#include "platform/engine/Behaviour.h"

namespace hollow {

enum class PointerEvent : uint8_t {
  Enter,      // the pointer came over the object or one of its children
  Exit,       // it left them
  Down,       // pressed over it
  Up,         // released, sent to the object that took Down
  Click,      // released over the same object it went down on, without dragging away
  BeginDrag,  // moved while pressed (past the drag threshold, unless the handler skips it)
  Drag,       // every further movement while dragging
  EndDrag,    // released after dragging
  Scroll,     // mouse wheel over it
};

/// "Enter", "Down", ...; the text is static.
const char* PointerEventName(PointerEvent kind);

struct PointerEventData {
  int32_t pointerId = -1;    // -1 for the mouse, else the touch's finger id
  Vec2 position{0, 0};       // pixels from the bottom-left, y up
  Vec2 delta{0, 0};          // pixels moved since this pointer's last event
  Vec2 pressPosition{0, 0};  // where it went down
  Vec2 scrollDelta{0, 0};    // wheel steps, y positive away from the user (Scroll only)
  bool dragging = false;
};

class PointerHandler : public Behaviour {
  HOLLOW_COMPONENT(PointerHandler, Behaviour)

 public:
  /// True when this handler takes events of `kind`; others bubble past it to its ancestors.
  virtual bool Handles(PointerEvent kind) const = 0;
  /// False when a drag should start with the first movement after the press (sliders, sticks)
  /// rather than once the pointer has moved past the drag threshold.
  virtual bool UsesDragThreshold() const { return true; }
  /// One event, only for kinds Handles() takes, only while enabled and active.
  virtual void OnPointer(PointerEvent kind, const PointerEventData& data) = 0;
};

}  // namespace hollow

#pragma once
// The on-screen movement stick. A finger (or the mouse) pressing it drags the handle
// within a circle; the handle's offset from the centre, as a fraction of the circle's
// radius, is the stick's value. While nothing holds it, the keyboard feeds it: the
// action hook when one is set (the key-binding manager answers "Forward", "Back",
// "Left", "Right"), else the four key fields. Hidden (inactive or disabled), or while
// a text field has the keyboard, it reads zero from the keys.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/engine/KeyCode.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UIRect.h"

namespace hollow {

class Joystick : public PointerHandler {
  HOLLOW_COMPONENT(Joystick, PointerHandler)

 public:
  float handleRange = 0;  // reference pixels from the centre to the circle; 0: half the rect's
                          // smaller side
  Ref<UIRect> handle;     // optional: the knob, anchored at the stick's centre, moved by the drag
  KeyCode forwardKey = KeyCode::W;
  KeyCode backKey = KeyCode::S;
  KeyCode leftKey = KeyCode::A;
  KeyCode rightKey = KeyCode::D;
  /// Whether an action's key is held; when set, it answers instead of the key fields.
  std::function<bool(std::string_view action)> actionHook;

  /// Right minus left, -1..1.
  float Horizontal() const;
  /// Forward (up the screen) minus back, -1..1.
  float Vertical() const;
  /// Both at once; within the unit circle while dragged.
  Vec2 Direction() const;
  /// True while a pointer holds the handle.
  bool held() const { return pointer_.has_value(); }

  /// Shows the stick (activates its object).
  void Show();
  /// Hides it (deactivates its object) and lets go of the handle.
  void Hide();
  /// Puts the handle back to the centre and lets go of the pointer holding it.
  void ResetHandle();

  bool Handles(PointerEvent kind) const override;
  bool UsesDragThreshold() const override { return false; }
  void OnPointer(PointerEvent kind, const PointerEventData& data) override;

 protected:
  void OnDisable() override;

 private:
  void Follow(Vec2 position);
  Vec2 Keys() const;
  std::optional<int32_t> pointer_;
  Vec2 drag_{0, 0};
};

}  // namespace hollow

#pragma once
// An on/off switch. A click flips it; in a group, turning one on turns the others off.

#include "platform/engine/SceneEvent.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/ToggleGroup.h"

namespace hollow {

class Toggle : public Selectable {
  HOLLOW_COMPONENT(Toggle, Selectable)

 public:
  bool isOn = false;
  Ref<ToggleGroup> group;     // optional
  Ref<Image> graphic;         // optional: enabled exactly while on (a check mark)
  SceneEvent onValueChanged;  // argument: the new state (bool)

  /// Sets the state and raises onValueChanged when it changed. Inside an active group, turning
  /// on turns the others off (each raising its own event first); turning off the only toggle
  /// that is on is refused unless the group allows switching off.
  void SetIsOn(bool on);
  /// The same without raising any event, this toggle's or the others'.
  void SetIsOnWithoutNotify(bool on);

  void OnPointer(PointerEvent kind, const PointerEventData& data) override;

 protected:
  void OnEnable() override;

 private:
  void Set(bool on, bool notify);
  void ShowGraphic();
};

}  // namespace hollow

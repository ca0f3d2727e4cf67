#pragma once
// A horizontal slider from minValue (left) to maxValue (right). A press jumps the
// value to the pointer; dragging follows it from the first movement.

#include "platform/engine/SceneEvent.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIRect.h"

namespace hollow {

class Slider : public Selectable {
  HOLLOW_COMPONENT(Slider, Selectable)

 public:
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  bool wholeNumbers = false;  // values are rounded to integers
  Ref<UIRect> fillRect;       // optional: its right anchor follows the value
  Ref<UIRect> handleRect;     // optional: its horizontal anchors follow the value
  SceneEvent onValueChanged;  // argument: the new value (float)

  /// Sets the value, limited to the range and rounded for whole numbers; raises onValueChanged
  /// when it changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  /// The value as a fraction of the range, 0..1; 0 for an empty range.
  float normalizedValue() const;
  void SetNormalizedValue(float n);

  bool Handles(PointerEvent kind) const override;
  bool UsesDragThreshold() const override { return false; }
  void OnPointer(PointerEvent kind, const PointerEventData& data) override;

 protected:
  void OnEnable() override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
};

}  // namespace hollow

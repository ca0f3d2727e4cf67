/*
 * Holds a value within a range and shows it by moving the anchors of the fill and the handle. The
 * setters and the pointer all go through Set, which limits the value, updates the visuals and then
 * raises the event. A press or drag is read as a fraction of the slider's own width on the screen.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UISystem.h"

namespace hollow {

HOLLOW_TYPE(Slider) {
  t.Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("value", &Slider::value)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Field("onValueChanged", &Slider::onValueChanged);
  t.Operation("SetValue", &Slider::SetValue);
}

void Slider::SetValue(float v) {
  Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
  Set(v, false);
}

void Slider::Set(float v, bool notify) {
  // NaN would pass through the clamp and never compare equal to the old value, so it is dropped
  // here.
  if (std::isnan(v)) return;
  // Ordering the bounds first lets minValue be the larger one, for a slider that runs backwards.
  v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  if (wholeNumbers) v = std::round(v);
  // Compared after rounding, so a drag that stays on the same whole number raises no event.
  if (v == value) return;
  value = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(Value(value));
}

float Slider::normalizedValue() const {
  if (minValue == maxValue) return 0;
  return math::Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) {
  SetValue(math::Lerp(minValue, maxValue, n));
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  if (UIRect* fill = fillRect.get()) fill->anchorMax.x = n;
  if (UIRect* handle = handleRect.get()) handle->anchorMin.x = handle->anchorMax.x = n;
}

// Shows a value that was assigned to the field directly, without going through Set.
void Slider::OnEnable() {
  UpdateVisuals();
}

bool Slider::Handles(PointerEvent kind) const {
  return Selectable::Handles(kind) || kind == PointerEvent::BeginDrag ||
         kind == PointerEvent::Drag || kind == PointerEvent::EndDrag;
}

void Slider::OnPointer(PointerEvent kind, const PointerEventData& data) {
  if (!IsInteractable()) return;
  if (kind != PointerEvent::Down && kind != PointerEvent::Drag) return;
  auto* rect = GetComponent<UIRect>();
  if (!rect) return;
  PixelRect r = UISystem::ScreenRectOf(*rect);
  if (r.width <= 0) return;
  // With the rect at 100 and 200 wide, a pointer at 150 gives 0.25, or 2.5 in a range of 0..10. A
  // pointer beyond the ends is brought back into the range by Set.
  SetNormalizedValue((data.position.x - r.x) / r.width);
}

}  // namespace hollow

/*
 * Mirrors fill and colour from the source image to the bar in each late update while the phone's
 * controls are hidden; otherwise the frame is switched off.
 */
#include "ui/StaminaGauge.h"

#include "platform/engine/Object.h"

namespace hollow {

HOLLOW_TYPE(StaminaGauge) {
  t.Field("source", &StaminaGauge::source)
      .Field("gauge", &StaminaGauge::gauge)
      .Field("bar", &StaminaGauge::bar)
      .Field("touch", &StaminaGauge::touch);
}

void StaminaGauge::LateUpdate() {
  Object* frame = gauge.get();
  const Image* filled = source.get();
  const TouchControls* controls = touch.get();
  if (!frame) return;
  // A missing source or touch reference also hides the frame.
  bool desktop = filled && controls && !controls->shown();
  if (frame->activeSelf() != desktop) frame->SetActive(desktop);
  Image* shown = bar.get();
  if (!desktop || !shown) return;
  shown->fillAmount = filled->fillAmount;
  shown->color = filled->color;
}

}  // namespace hollow

/*
 * Plays a one-shot sound through clickSource for the pointer events Handles lets through; without
 * a source or a clip name it stays silent.
 */
#include "ui/ButtonClicks.h"

namespace hollow {

HOLLOW_TYPE(ButtonClicks) {
  t.Field("clickSource", &ButtonClicks::clickSource)
      .Field("hoverSound", &ButtonClicks::hoverSound)
      .Field("clickSound", &ButtonClicks::clickSound);
}

void ButtonClicks::OnPointer(PointerEvent kind, const PointerEventData&) {
  AudioSource* source = clickSource.get();
  const std::string& clip = kind == PointerEvent::Enter ? hoverSound : clickSound;
  if (source && !clip.empty()) source->PlayOneShot(clip);
}

}  // namespace hollow

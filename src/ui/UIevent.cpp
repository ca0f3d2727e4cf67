#include "ui/UIevent.h"

namespace hollow {

HOLLOW_TYPE(UIevent) {
  t.Field("SpectatorMod", &UIevent::SpectatorMod)
      .Field("PlayableMod", &UIevent::PlayableMod)
      .Operation("SpectatorModActive", &UIevent::SpectatorModActive)
      .Operation("PlayableModActive", &UIevent::PlayableModActive);
}

void UIevent::Awake() {
  instance = this;
}

void UIevent::SpectatorModActive(bool _active) {
  for (const ObjectRef& o : SpectatorMod)
    if (o) o->SetActive(_active);
}

void UIevent::PlayableModActive(bool _active) {
  for (const ObjectRef& o : PlayableMod)
    if (o) o->SetActive(_active);
}

}  // namespace hollow

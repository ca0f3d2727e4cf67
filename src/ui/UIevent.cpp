#include "ui/UIevent.h"

namespace hollow {

HOLLOW_TYPE(UIevent) {
  t.Field("SpectatorMod", &UIevent::SpectatorMod)
      .Field("PlayableMod", &UIevent::PlayableMod)
      .Field("sensivitySlider", &UIevent::sensivitySlider)
      .Field("jumpscares", &UIevent::jumpscares)
      .Field("hideableButton", &UIevent::hideableButton)
      .Operation("SpectatorModActive", &UIevent::SpectatorModActive)
      .Operation("PlayableModActive", &UIevent::PlayableModActive)
      .Operation("HideButton", &UIevent::HideButton)
      .Operation("OpenJumpscare", &UIevent::OpenJumpscare);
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

void UIevent::HideButton(bool show) {
  if (Object* button = hideableButton.get()) button->SetActive(show);
}

void UIevent::OpenJumpscare(int32_t kind) {
  if (kind != 0) return;
  if (jumpscares.empty() || !jumpscares[0]) {
    log().Warning(describe() + ": no jumpscare 0 to open");
    return;
  }
  jumpscares[0]->SetActive(true);
}

}  // namespace hollow

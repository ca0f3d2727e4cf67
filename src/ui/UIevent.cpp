#include "ui/UIevent.h"

#include "session/GameManager.h"
#include "session/PlayerManager.h"

namespace hollow {

HOLLOW_TYPE(UIevent) {
  t.Field("SpectatorMod", &UIevent::SpectatorMod)
      .Field("PlayableMod", &UIevent::PlayableMod)
      .Field("sensivitySlider", &UIevent::sensivitySlider)
      .Field("FadeScreen", &UIevent::FadeScreen)
      .Field("jumpscares", &UIevent::jumpscares)
      .Field("hideableButton", &UIevent::hideableButton)
      .Operation("SpectatorModActive", &UIevent::SpectatorModActive)
      .Operation("PlayableModActive", &UIevent::PlayableModActive)
      .Operation("HideButton", &UIevent::HideButton)
      .Operation("OpenJumpscare", &UIevent::OpenJumpscare)
      .Operation("CloseAllJumpscares", &UIevent::CloseAllJumpscares)
      .Operation("ChangeSpectatorMod", &UIevent::ChangeSpectatorMod);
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

void UIevent::CloseAllJumpscares() {
  for (const ObjectRef& o : jumpscares)
    if (o && o->activeSelf()) o->SetActive(false);
}

void UIevent::ChangeSpectatorMod() {
  PlayableModActive(false);
  StartRoutine(change());
}

Routine UIevent::change() {
  if (Animator* fade = FadeScreen.get()) fade->SetTrigger("close");
  co_await Seconds(kDeathScreenSeconds);
  CloseAllJumpscares();
  // The judge answers true when nobody is alive: the day is ending, nobody to watch.
  if (GameManager* judge = GameManager::instance()) {
    if (judge->isAnyoneAliveBool()) co_return;
  } else {
    log().Warning(describe() + ": no judge in the scene; spectating whoever is listed");
  }
  if (Animator* fade = FadeScreen.get()) fade->SetTrigger("flash");
  if (PlayerManager* director = PlayerManager::instance) director->WatchSpectatorCam();
  SpectatorModActive(true);
}

}  // namespace hollow

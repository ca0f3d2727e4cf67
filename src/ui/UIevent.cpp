/*
 * Switches the match's groups of screen objects on and off and runs the timed passage from death
 * to spectating. ChangeSpectatorMod hides the playing group at once and starts the routine change,
 * which waits, clears the jumpscares and asks GameManager whether the spectator view should
 * follow. Only then does it call on PlayerManager for the camera and show the spectating group.
 * Quality buttons are marked through Settings::MarkLevel, the same helper the settings screen
 * uses.
 */
#include "ui/UIevent.h"

#include "platform/render/QualitySettings.h"
#include "player/CameraLook.h"
#include "session/GameManager.h"
#include "session/PlayerManager.h"
#include "ui/Settings.h"

namespace hollow {

HOLLOW_TYPE(UIevent) {
  t.Field("chatMenu", &UIevent::chatMenu)
      .Field("tabMenu", &UIevent::tabMenu)
      .Field("SpectatorMod", &UIevent::SpectatorMod)
      .Field("PlayableMod", &UIevent::PlayableMod)
      .Field("sensivitySlider", &UIevent::sensivitySlider)
      .Field("FadeScreen", &UIevent::FadeScreen)
      .Field("jumpscares", &UIevent::jumpscares)
      .Field("buttonAnimator", &UIevent::buttonAnimator)
      .Field("hideableButton", &UIevent::hideableButton)
      .Operation("SpectatorModActive", &UIevent::SpectatorModActive)
      .Operation("PlayableModActive", &UIevent::PlayableModActive)
      .Operation("Active", &UIevent::Active)
      .Operation("ChatActive", &UIevent::ChatActive)
      .Operation("HideButton", &UIevent::HideButton)
      .Operation("OpenJumpscare", &UIevent::OpenJumpscare)
      .Operation("CloseAllJumpscares", &UIevent::CloseAllJumpscares)
      .Operation("ChangeSpectatorMod", &UIevent::ChangeSpectatorMod)
      .Operation("SetGrap", &UIevent::SetGrap)
      .Operation("SetQualityLevel", &UIevent::SetQualityLevel);
}

void UIevent::Awake() {
  instance = this;
}

void UIevent::Start() {
  // The level is already in force, with any options set on top of it: only its
  // button is marked.
  Settings::MarkLevel(buttonAnimator, QualitySettings::Of(*world()).GetQualityLevel());
  // The slider starts where the look's sensitivity starts.
  if (Slider* slider = sensivitySlider.get())
    slider->SetValueWithoutNotify(
        world()->prefs().GetFloat(CameraLook::kSensKey, CameraLook::kDefaultSens));
}

void UIevent::SpectatorModActive(bool _active) {
  for (const ObjectRef& o : SpectatorMod)
    if (o) o->SetActive(_active);
}

void UIevent::PlayableModActive(bool _active) {
  for (const ObjectRef& o : PlayableMod)
    if (o) o->SetActive(_active);
}

void UIevent::Active() {
  if (Object* panel = tabMenu.get()) panel->SetActive(!panel->activeSelf());
}

void UIevent::ChatActive() {
  if (Object* panel = chatMenu.get()) panel->SetActive(!panel->activeSelf());
}

void UIevent::HideButton(bool show) {
  if (Object* button = hideableButton.get()) button->SetActive(show);
}

void UIevent::OpenJumpscare(int32_t kind) {
  // Other kinds leave before the check below, so they log no warning even when the list is empty.
  if (kind != 0) return;
  // The test for an empty list has to come first, since entry 0 may not exist.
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
  // Hidden before the routine starts, so the playing controls are gone for the whole wait and not
  // just after it.
  PlayableModActive(false);
  StartRoutine(change());
}

Routine UIevent::change() {
  if (Animator* fade = FadeScreen.get()) fade->SetTrigger("close");
  // Suspends this routine alone; ChangeSpectatorMod has long returned by the time the lines below
  // run.
  co_await Seconds(kDeathSeconds);
  CloseAllJumpscares();
  // Asked after the wait, so the answer covers players who died during those 4 seconds. If the
  // routine ends here, "flash" is never triggered and both groups stay as they were.
  GameManager* judge = GameManager::instance();
  // True when nobody is alive: the day is ending, there is nobody to watch.
  if (!judge || judge->isAnyoneAliveBool()) co_return;
  if (Animator* fade = FadeScreen.get()) fade->SetTrigger("flash");
  // Without a PlayerManager the camera call is left out, but the spectating group is still shown.
  if (PlayerManager* director = PlayerManager::instance) director->WatchSpectatorCam();
  SpectatorModActive(true);
}

void UIevent::SetGrap(int32_t level) {
  Settings::MarkLevel(buttonAnimator, level);
  QualitySettings::Of(*world()).SetQualityLevel(level, true);
}

// Leaves the flags of buttonAnimator alone; SetGrap is the one that also moves the mark.
void UIevent::SetQualityLevel(int32_t index) {
  QualitySettings::Of(*world()).SetQualityLevel(index, true);
}

}  // namespace hollow

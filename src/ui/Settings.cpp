/*
 * Links the toggles and quality buttons of the settings screen to the stored switches, the mixer
 * and the graphics level. At the start the stored switches set the toggles, and the toggles then
 * set the mixer; later changes run from a toggle to the mixer and the store. The marked button
 * follows the level in force, which each update compares with marked_.
 */
#include "ui/Settings.h"

#include "platform/audio/AudioMixer.h"
#include "platform/engine/World.h"
#include "platform/render/QualitySettings.h"
#include "platform/ui/Image.h"

namespace hollow {

HOLLOW_TYPE(Settings) {
  t.Field("master", &Settings::master)
      .Field("music", &Settings::music)
      .Field("sfx", &Settings::sfx)
      .Field("startTopButton", &Settings::startTopButton)
      .Field("buttons", &Settings::buttons)
      .Field("openColor", &Settings::openColor);
  t.Operation("SetMasterVal", &Settings::SetMasterVal)
      .Operation("SetMusicVal", &Settings::SetMusicVal)
      .Operation("SetSfxVal", &Settings::SetSfxVal)
      .Operation("SetGrap", &Settings::SetGrap)
      .Operation("SetEnable", &Settings::SetEnable);
}

int32_t Settings::ReadSwitch(Prefs& prefs, std::string_view key) {
  if (!prefs.HasKey(key)) prefs.SetInt(key, 1);
  return prefs.GetInt(key, 1);
}

// The buttons are all cleared first, so at most one stays open. With 3 buttons, level 1 opens the
// middle one, while -1 or 3 leaves them all closed.
void Settings::MarkLevel(const std::vector<Ref<Animator>>& buttons, int32_t level) {
  for (const Ref<Animator>& b : buttons)
    if (b) b->SetBool("open", false);
  if (level >= 0 && static_cast<size_t>(level) < buttons.size() && buttons[level])
    buttons[static_cast<size_t>(level)]->SetBool("open", true);
}

void Settings::Start() {
  Prefs& prefs = world()->prefs();
  const std::pair<const Ref<Toggle>*, std::string_view> switches[] = {
      {&master, kMaster}, {&music, kMusic}, {&sfx, kSfx}};
  for (auto [toggle, key] : switches) {
    // Only a stored 1 counts as on: a stored 2 shows the toggle off, and the Set...Val calls below
    // then store it as 0.
    const bool on = ReadSwitch(prefs, key) == 1;
    if (Toggle* t = toggle->get()) t->SetIsOnWithoutNotify(on);
  }
  // The toggles' events fire only on a change, so the mixer is set here once.
  SetMasterVal();
  SetMusicVal();
  SetSfxVal();
  // The level is already in force (with any options the player set on top of it):
  // the start only marks its button.
  SetEnable();
  if (Button* first = startTopButton.get()) first->onClick.Invoke();
}

void Settings::Apply(const Ref<Toggle>& toggle, std::string_view mixerKey, std::string_view key) {
  const Toggle* t = toggle.get();
  // Without its toggle a switch changes neither the mixer nor the store.
  if (!t) return;
  AudioMixer::Of(*world()).SetFloat(mixerKey, t->isOn ? kOnDb : kOffDb);
  world()->prefs().SetInt(key, t->isOn ? 1 : 0);
}

void Settings::SetMasterVal() {
  Apply(master, kMasterVol, kMaster);
}

void Settings::SetMusicVal() {
  Apply(music, kMusicVol, kMusic);
}

void Settings::SetSfxVal() {
  Apply(sfx, kSfxVol, kSfx);
}

void Settings::SetGrap(int32_t level) {
  // Marking sets marked_, so Update has nothing to do unless the level in force turns out to be a
  // different one.
  Mark(level);
  QualitySettings::Of(*world()).SetQualityLevel(level, true);
}

void Settings::SetEnable() {
  Mark(QualitySettings::Of(*world()).GetQualityLevel());
}

void Settings::Update() {
  const int32_t level = QualitySettings::Of(*world()).GetQualityLevel();
  if (level != marked_) Mark(level);
}

void Settings::Mark(int32_t level) {
  marked_ = level;
  MarkLevel(buttons, level);
  auto picture = [&](size_t i) -> Image* {
    return buttons[i] ? buttons[i]->object()->GetComponent<Image>() : nullptr;
  };
  // The colours are taken before the loop below paints openColor, so the first call records the
  // pictures as they were. An entry without a picture keeps white as a filler.
  if (ownColors_.size() != buttons.size()) {
    ownColors_.assign(buttons.size(), Color::White());
    for (size_t i = 0; i < buttons.size(); ++i)
      if (Image* image = picture(i)) ownColors_[i] = image->color;
  }
  for (size_t i = 0; i < buttons.size(); ++i)
    if (Image* image = picture(i))
      image->color = static_cast<int32_t>(i) == level ? openColor : ownColors_[i];
}

}  // namespace hollow

/*
 * Keeps three things in step for music and for effects: the stored switch, the mixer volume and
 * the button picture. Start only reads the switches and shows the pictures. Each press goes
 * through Flip, which derives the new state from the stored value, not from the picture, and then
 * updates all three.
 */
#include "ui/PauseMenu.h"

#include "platform/audio/AudioMixer.h"
#include "platform/engine/World.h"
#include "ui/Settings.h"

namespace hollow {

HOLLOW_TYPE(PauseMenu) {
  t.Field("sfxImage", &PauseMenu::sfxImage)
      .Field("sfxOn", &PauseMenu::sfxOn)
      .Field("sfxOff", &PauseMenu::sfxOff)
      .Field("musicImage", &PauseMenu::musicImage)
      .Field("musicOn", &PauseMenu::musicOn)
      .Field("musicOff", &PauseMenu::musicOff);
  t.Operation("SetMusicVal", &PauseMenu::SetMusicVal).Operation("SetSfxVal", &PauseMenu::SetSfxVal);
}

namespace {
void Show(const Ref<Image>& image, const std::string& picture) {
  if (Image* i = image.get()) i->sprite = picture;
}
}  // namespace

void PauseMenu::Start() {
  Prefs& prefs = world()->prefs();
  const bool musicIsOn = Settings::ReadSwitch(prefs, Settings::kMusic) == 1;
  const bool sfxIsOn = Settings::ReadSwitch(prefs, Settings::kSfx) == 1;
  Show(sfxImage, sfxIsOn ? sfxOn : sfxOff);
  Show(musicImage, musicIsOn ? musicOn : musicOff);
}

void PauseMenu::Flip(bool music) {
  const std::string_view key = music ? Settings::kMusic : Settings::kSfx;
  Prefs& prefs = world()->prefs();
  // A missing key reads as 0, so the first press turns the sound on.
  const bool nowOn = prefs.GetInt(key, 0) == 0;
  // The mixer takes a level in decibels, so off is a level of its own and not a zero.
  AudioMixer::Of(*world()).SetFloat(music ? Settings::kMusicVol : Settings::kSfxVol,
                                    nowOn ? Settings::kOnDb : Settings::kOffDb);
  prefs.SetInt(key, nowOn ? 1 : 0);
  if (music)
    Show(musicImage, nowOn ? musicOn : musicOff);
  else
    Show(sfxImage, nowOn ? sfxOn : sfxOff);
}

void PauseMenu::SetMusicVal() {
  Flip(true);
}

void PauseMenu::SetSfxVal() {
  Flip(false);
}

}  // namespace hollow

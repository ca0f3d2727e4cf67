/*
 * Slider moves go straight to the mixer and mark the levels unstored; Update or OnDisable later
 * copies them to the prefs. The mixer holds the live levels, so Store reads them there, not from
 * the sliders.
 */
#include "ui/AudioManager.h"

#include "platform/audio/AudioMixer.h"
#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(AudioManager) {
  t.Field("musicSlider", &AudioManager::musicSlider).Field("sfxSlider", &AudioManager::sfxSlider);
  t.Operation("SetMusicVolume", &AudioManager::SetMusicVolume)
      .Operation("SetSfxVolume", &AudioManager::SetSfxVolume);
}

void AudioManager::Start() {
  AudioMixer& mixer = AudioMixer::Of(*world());
  const Prefs& prefs = world()->prefs();
  mixer.SetFloat(kMusicVolume, prefs.GetFloat(kMusicVolume, 0));
  mixer.SetFloat(kSfxVolume, prefs.GetFloat(kSfxVolume, 0));
}

void AudioManager::OnEnable() {
  const Prefs& prefs = world()->prefs();
  // Set without notifying, so showing a stored level does not come back through SetMusicVolume and
  // count as a change.
  if (Slider* s = musicSlider.get()) s->SetValueWithoutNotify(prefs.GetFloat(kMusicVolume, 0));
  if (Slider* s = sfxSlider.get()) s->SetValueWithoutNotify(prefs.GetFloat(kSfxVolume, 0));
}

void AudioManager::SetMusicVolume(float value) {
  AudioMixer::Of(*world()).SetFloat(kMusicVolume, value);
  Changed();
}

void AudioManager::SetSfxVolume(float value) {
  AudioMixer::Of(*world()).SetFloat(kSfxVolume, value);
  Changed();
}

void AudioManager::Changed() {
  unstored_ = true;
  // A move after 0.2 s of rest starts the 0.3 s wait over.
  restedSeconds_ = 0;
}

void AudioManager::Update() {
  if (!unstored_) return;
  // Unscaled time, so the wait also runs out at time scale zero.
  restedSeconds_ += world()->time().unscaledDeltaTime;
  if (restedSeconds_ >= kStoreAfterSeconds) Store();
}

void AudioManager::OnDisable() {
  Store();
}

void AudioManager::Store() {
  AudioMixer& mixer = AudioMixer::Of(*world());
  Prefs& prefs = world()->prefs();
  for (const char* key : {kMusicVolume, kSfxVolume}) {
    float dB = 0;
    // If the mixer gives no level, the stored one stays instead of becoming 0.
    if (mixer.GetFloat(key, dB)) prefs.SetFloat(key, dB);
  }
  prefs.Save();
  unstored_ = false;
}

}  // namespace hollow

/*
 * Turns calls on a source into voices held by the World's AudioSystem; the source itself keeps no
 * playback state beyond the names it last warned about. Both ways of starting a sound pass through
 * CanPlay before StartVoice, while the rest look up existing voices by source. Enabling may start
 * the main voice, and disabling ends all of the source's voices.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"

namespace hollow {

HOLLOW_TYPE(AudioSource) {
  t.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Field("output", &AudioSource::output)
      .Field("mute", &AudioSource::mute);
  t.Operation("Play", &AudioSource::Play)
      .Operation("Stop", &AudioSource::Stop)
      .Operation("Pause", &AudioSource::Pause)
      .Operation("UnPause", &AudioSource::UnPause);
}

// Refuses an inactive source or an unknown clip; an unknown mixer group only warns, since GroupOf
// falls back to Master.
bool AudioSource::CanPlay(std::string_view clipName, const char* what) {
  if (!isActiveAndEnabled()) {
    log().Warning(describe() + ": " + what + " on a source that is not active and enabled");
    return false;
  }
  if (!AudioMixer::FindGroup(output) && output != badGroup_) {
    badGroup_ = output;
    log().Warning(describe() + ": no mixer group \"" + output + "\"; playing through Master");
  }
  // Play and PlayOneShot dereference the result of Find unchecked, so they rely on this test.
  if (AudioClips::Of(*world()).Has(clipName)) return true;
  if (clipName != lastMissing_) {
    lastMissing_ = std::string(clipName);
    log().Warning(describe() + ": " + what + ": no audio clip \"" + lastMissing_ + "\"");
  }
  return false;
}

void AudioSource::Play() {
  AudioSystem& audio = AudioSystem::Of(*world());
  // A paused main voice resumes on the clip it was started with, even if the clip field has
  // changed since.
  if (const auto* v = audio.MainVoice(*this); v && v->paused && isActiveAndEnabled()) {
    UnPause();
    return;
  }
  if (!CanPlay(clip, "Play")) return;
  audio.StartVoice(*this, *audio.clips().Find(clip), true, 1);
}

void AudioSource::PlayOneShot(std::string_view clipName, float volumeScale) {
  if (!CanPlay(clipName, "PlayOneShot")) return;
  AudioSystem& audio = AudioSystem::Of(*world());
  audio.StartVoice(*this, *audio.clips().Find(clipName), false, volumeScale);
}

// Looks the system up instead of calling Of, so stopping never creates one.
void AudioSource::Stop() {
  if (AudioSystem* audio = world()->system<AudioSystem>()) audio->StopVoices(*this);
}

void AudioSource::Pause() {
  if (AudioSystem* audio = world()->system<AudioSystem>()) audio->PauseVoices(*this, true);
}

void AudioSource::UnPause() {
  if (AudioSystem* audio = world()->system<AudioSystem>()) audio->PauseVoices(*this, false);
}

bool AudioSource::isPlaying() const {
  AudioSystem* audio = world()->system<AudioSystem>();
  return audio && audio->Sounding(*this);
}

float AudioSource::time() const {
  AudioSystem* audio = world()->system<AudioSystem>();
  const AudioSystem::Voice* v = audio ? audio->MainVoice(*this) : nullptr;
  // This is clip time, not elapsed time: at pitch 2 it gains two seconds per real second.
  return v ? float(v->position / AudioClip::kSampleRate) : 0.0f;
}

void AudioSource::setTime(float seconds) {
  AudioSystem* audio = world()->system<AudioSystem>();
  AudioSystem::Voice* v = audio ? audio->MainVoice(*this) : nullptr;
  // NaN would pass through the clamp below and spoil the position for good.
  if (!v || !std::isfinite(seconds)) return;
  double frames = double(v->clip->frames());
  v->position = std::clamp(double(seconds) * AudioClip::kSampleRate, 0.0, frames);
}

void AudioSource::OnEnable() {
  if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

}  // namespace hollow

/*
 * Keeps a flat list of voices and advances them once per frame in LateFrame. Sources add, pause
 * and remove voices between frames; LateFrame drops dead ones, reports new ones to the device,
 * works out how many frames are due, then mixes or skips that many. Evaluate reads a source's
 * fields afresh for each block, and Loops and Step do the same for looping and pitch. These three
 * dereference the voice's source, so Prune has to run before them.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/SdlAudioDevice.h"

namespace hollow {
namespace {

constexpr float kMaxPitch = 3;
constexpr float kPointMinDistance = 1;
constexpr float kPointMaxDistance = 500;
// How much a sound at the far side leaves in the far ear: a head, not headphones.
constexpr float kFarEar = 0.2f;

// With a minimum of 1 and a maximum of 500, a distance of 250.5 gives 249.5 / 499 = 0.5. The early
// returns also guard the division: reaching it means minDistance < distance < maxDistance, so the
// divisor is positive even if the fields were set the wrong way round.
float Rolloff(float distance, float minDistance, float maxDistance) {
  minDistance = std::max(minDistance, 0.0f);
  if (distance <= minDistance) return 1;
  if (distance >= maxDistance) return 0;
  return (maxDistance - distance) / (maxDistance - minDistance);
}

}  // namespace

AudioSystem::AudioSystem(World& world)
    : world_(world),
      clips_(world.log()),
      mixer_(world.log()),
      device_(std::make_unique<NullAudioDevice>()) {}

AudioSystem::~AudioSystem() = default;

AudioSystem& AudioSystem::Of(World& world) {
  if (AudioSystem* audio = world.system<AudioSystem>()) return *audio;
  return world.AddSystem<AudioSystem>(world);
}

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
  device_ = device ? std::move(device) : std::make_unique<NullAudioDevice>();
  // Time owed to the previous device is dropped, so the new one does not start with a backlog.
  lag_ = 0;
}

bool AudioSystem::OpenSdlDevice() {
  std::string error;
  std::unique_ptr<SdlAudioDevice> sdl = SdlAudioDevice::Open(error);
  if (!sdl) {
    world_.log().Warning("audio: " + error + "; sound stays off (" + device_->name() + " device)");
    return false;
  }
  SetDevice(std::move(sdl));
  return true;
}

bool AudioSystem::PlayClipAtPoint(std::string_view clipName, Vec3 position, float volume) {
  const AudioClip* clip = clips_.Find(clipName);
  if (!clip) {
    world_.log().Warning("PlayClipAtPoint: no audio clip \"" + std::string(clipName) + "\"");
    return false;
  }
  // With fromSource left false, the voice is out of reach of the per-source calls, and Evaluate
  // takes its position and distances from the point defaults.
  Voice v;
  v.clip = clip;
  v.point = position;
  v.volumeScale = std::clamp(volume, 0.0f, 1.0f);
  v.startTime = world_.time().unscaledTime;
  voices_.push_back(std::move(v));
  return true;
}

AudioListener* AudioSystem::activeListener() const {
  // Searched from the back, so the listener enabled last wins, and an earlier one takes over again
  // when it goes.
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
    if (AudioListener* l = it->get()) return l;
  return nullptr;
}

void AudioSystem::AddListener(AudioListener& listener) {
  // Removing first prevents duplicates and moves a listener that is added again to the end, where
  // activeListener looks first.
  RemoveListener(listener);
  listeners_.emplace_back(&listener);
}

void AudioSystem::RemoveListener(AudioListener& listener) {
  Ref<AudioListener> ref(&listener);
  std::erase_if(listeners_, [&](const Ref<AudioListener>& l) { return !l || l == ref; });
}

void AudioSystem::StartVoice(AudioSource& source, const AudioClip& clip, bool main,
                             float volumeScale) {
  // Erasing the old main voice keeps at most one per source, which MainVoice relies on when it
  // returns the first match. One-shots are left to overlap.
  if (main) {
    Ref<AudioSource> ref(&source);
    std::erase_if(voices_, [&](const Voice& v) { return v.main && v.source == ref; });
  }
  Voice v;
  // The voice holds a plain pointer, so the clip must stay at this address until the voice is
  // gone.
  v.clip = &clip;
  v.source = Ref<AudioSource>(&source);
  v.fromSource = true;
  v.main = main;
  v.volumeScale = std::max(volumeScale, 0.0f);
  v.startTime = world_.time().unscaledTime;
  v.sourceName = source.name();
  voices_.push_back(std::move(v));
}

void AudioSystem::StopVoices(const AudioSource& source) {
  Ref<AudioSource> ref(&source);
  std::erase_if(voices_, [&](const Voice& v) { return v.fromSource && v.source == ref; });
}

void AudioSystem::PauseVoices(const AudioSource& source, bool paused) {
  Ref<AudioSource> ref(&source);
  for (Voice& v : voices_)
    if (v.fromSource && v.source == ref) v.paused = paused;
}

// The pointer leads into voices_, so starting, stopping or pruning voices can invalidate it; use
// it at once and do not store it.
AudioSystem::Voice* AudioSystem::MainVoice(const AudioSource& source) {
  Ref<AudioSource> ref(&source);
  for (Voice& v : voices_)
    if (v.main && v.source == ref) return &v;
  return nullptr;
}

const AudioSystem::Voice* AudioSystem::MainVoice(const AudioSource& source) const {
  return const_cast<AudioSystem*>(this)->MainVoice(source);
}

bool AudioSystem::Sounding(const AudioSource& source) const {
  Ref<AudioSource> ref(&source);
  return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) {
    return v.fromSource && v.source == ref && !v.paused && !v.finished;
  });
}

AudioSystem::Ear AudioSystem::CurrentEar() const {
  Ear ear;
  if (AudioListener* l = activeListener()) {
    ear.position = l->transform()->position();
    ear.rotation = l->transform()->rotation();
  }
  return ear;
}

MixerGroup AudioSystem::GroupOf(const AudioSource& source) const {
  return AudioMixer::FindGroup(source.output).value_or(MixerGroup::Master);
}

AudioSystem::Gains AudioSystem::Evaluate(const Voice& voice, const Ear& ear) const {
  float volume, blend, minDistance, maxDistance;
  Vec3 position;
  MixerGroup group;
  bool mute = false;
  if (voice.fromSource) {
    const AudioSource& s = *voice.source;
    volume = std::clamp(s.volume, 0.0f, 1.0f);
    blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
    minDistance = s.minDistance;
    maxDistance = s.maxDistance;
    position = s.transform()->position();
    group = GroupOf(s);
    mute = s.mute;
  } else {
    volume = 1;
    blend = 1;
    minDistance = kPointMinDistance;
    maxDistance = kPointMaxDistance;
    position = voice.point;
    group = MixerGroup::SFX;
  }
  Gains g;
  // A muted voice gets zero gains but stays in the list, so Mix still advances it and unmuting
  // picks it up further on.
  if (mute) return g;
  // Rotating into the listener's frame makes x the sideways axis, positive towards the right ear.
  Vec3 offset = glm::inverse(ear.rotation) * (position - ear.position);
  float distance = math::Magnitude(offset);
  // A blend of 0 gives 1 at any distance, and a blend of 0.5 with a rolloff of 0.5 gives 0.75.
  float attenuation = 1 - blend + blend * Rolloff(distance, minDistance, maxDistance);
  g.gain = volume * voice.volumeScale * attenuation * mixer_.GroupGain(group);
  // At the listener's own position there is no direction to divide by, so the sound is centred.
  float pan = distance > 1e-4f ? blend * offset.x / distance : 0.0f;
  // Only the far ear is turned down: a 3D sound fully to the right has pan 1, giving 0.2 of the
  // gain on the left and all of it on the right.
  g.left = g.gain * (1 - (1 - kFarEar) * std::max(pan, 0.0f));
  g.right = g.gain * (1 - (1 - kFarEar) * std::max(-pan, 0.0f));
  return g;
}

float AudioSystem::GainOf(const AudioSource& source, float volumeScale) const {
  // This temporary voice has no clip, which works because Evaluate never reads it.
  Voice v;
  v.source = Ref<AudioSource>(&source);
  v.fromSource = true;
  v.volumeScale = std::max(volumeScale, 0.0f);
  return Evaluate(v, CurrentEar()).gain;
}

bool AudioSystem::Loops(const Voice& voice) const {
  return voice.main && voice.source->loop;
}

// Clip frames to move per output frame. Pitch 0 holds the voice in place without ending it, and a
// pitch that is not finite plays at normal speed.
float AudioSystem::Step(const Voice& voice) const {
  if (!voice.fromSource) return 1;
  float pitch = voice.source->pitch;
  return std::isfinite(pitch) ? std::clamp(pitch, 0.0f, kMaxPitch) : 1.0f;
}

void AudioSystem::Prune() {
  std::erase_if(voices_, [](const Voice& v) { return v.finished || (v.fromSource && !v.source); });
}

// Moves voices on as Mix would, ending or wrapping them, but without producing sound.
void AudioSystem::Skip(int64_t frames) {
  for (Voice& v : voices_) {
    if (v.paused || v.finished) continue;
    double length = double(v.clip->frames());
    v.position += double(Step(v)) * double(frames);
    if (v.position < length) continue;
    // The remainder covers several passes at once: in a 1000-frame loop, position 3400 becomes
    // 400.
    if (Loops(v))
      v.position = std::fmod(v.position, length);
    else
      v.finished = true;
  }
}

void AudioSystem::Mix(int64_t frames, const Ear& ear) {
  block_.assign(size_t(frames) * 2, 0.0f);
  for (Voice& v : voices_) {
    if (v.paused || v.finished) continue;
    Gains target = Evaluate(v, ear);
    // Gains glide across the block, so a moving or fading sound does not click.
    float fromL = v.mixed ? v.gainL : target.left;
    float fromR = v.mixed ? v.gainR : target.right;
    v.gainL = target.left;
    v.gainR = target.right;
    v.mixed = true;
    const AudioClip& clip = *v.clip;
    int64_t length = clip.frames();
    bool loops = Loops(v);
    double step = Step(v);
    for (int64_t f = 0; f < frames; ++f) {
      // Reaches exactly 1 on the last frame, so the next block glides on from the gains stored
      // above.
      float t = float(f + 1) / float(frames);
      float gl = fromL + (target.left - fromL) * t;
      float gr = fromR + (target.right - fromR) * t;
      int64_t i = int64_t(v.position);
      float frac = float(v.position - double(i));
      // Position 10.25 blends three quarters of frame 10 with a quarter of frame 11. In a loop the
      // last frame blends towards frame 0, which keeps the seam smooth.
      int64_t next = i + 1 < length ? i + 1 : (loops ? 0 : length);
      float l = clip.Sample(i, 0) + (clip.Sample(next, 0) - clip.Sample(i, 0)) * frac;
      float r = clip.Sample(i, 1) + (clip.Sample(next, 1) - clip.Sample(i, 1)) * frac;
      block_[size_t(2 * f)] += l * gl;
      block_[size_t(2 * f + 1)] += r * gr;
      v.position += step;
      if (v.position >= double(length)) {
        if (!loops) {
          v.finished = true;
          break;
        }
        v.position = std::fmod(v.position, double(length));
      }
    }
  }
  // Overlapping voices can add up beyond full scale, so the limit is applied to the finished sum.
  for (float& s : block_) s = std::clamp(s, -1.0f, 1.0f);
  device_->Submit(block_);
}

void AudioSystem::LateFrame() {
  Prune();
  Ear ear = CurrentEar();
  for (Voice& v : voices_) {
    // A voice paused before its first report is reported once it resumes.
    if (v.reported || v.paused) continue;
    v.reported = true;
    device_->Played({v.clip->name(), v.sourceName, v.startTime, Evaluate(v, ear).gain});
  }

  lag_ += double(world_.time().unscaledDeltaTime) * AudioClip::kSampleRate;
  // A frame of 0.02f s is a hair short of 960 frames; that hair is not held back.
  int64_t due = std::max<int64_t>(0, int64_t(lag_ + 1e-3));
  int64_t want = std::max<int64_t>(0, device_->FramesWanted(due));
  int64_t skip = 0;
  // A backlog of up to a quarter second is carried over. At 48000 frames per second, a lag of
  // 20000 with 2000 wanted leaves 18000, above the 12000 limit, so all 18000 are skipped.
  if (lag_ - double(want) > double(kMaxLagFrames)) skip = int64_t(lag_ - double(want));
  if (want > kMaxMixFrames) {
    skip += want - kMaxMixFrames;
    want = kMaxMixFrames;
  }
  // Skipping comes before mixing, so the missed stretch is passed over and the block holds the
  // most recent sound.
  if (skip > 0) Skip(skip);
  if (want > 0) {
    if (device_->Mixes())
      Mix(want, ear);
    else
      Skip(want);
  }
  // Goes below zero when the device asked for more than was due, and later frames then owe less.
  lag_ -= double(skip + want);
  Prune();
}

void AudioSystem::OnSceneUnloading() {
  // Voices from sources are left alone here: OnDisable stops them, and Prune removes those whose
  // source is gone. Point voices have no source to end them.
  std::erase_if(voices_, [](const Voice& v) { return !v.fromSource; });
}

}  // namespace hollow

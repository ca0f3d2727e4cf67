#pragma once
// The sound of one World: its clip library, its mixer, the voices now playing and
// the device they are mixed into. Voices advance with real time, not game time, so
// sound carries on while the game is paused. Each frame, after drawing, it mixes
// volume x distance attenuation x group gains of every voice into the device; when
// a frame took longer than the device could wait (a stall, a long test step), the
// voices skip what could not be heard, so they keep to real time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/World.h"

namespace hollow {

class AudioListener;
class AudioSource;

class AudioSystem : public WorldSystem {
 public:
  static constexpr SystemPhase kPhase = SystemPhase::Audio;
  static constexpr int64_t kMaxMixFrames = AudioClip::kSampleRate;  // at most 1 s per frame
  static constexpr int64_t kMaxLagFrames = AudioClip::kSampleRate / 4;

  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  /// The audio of `world`, added on first use with a NullAudioDevice. Make it while
  /// setting the World up: a system added from inside another system's step is not safe.
  static AudioSystem& Of(World& world);

  AudioClips& clips() { return clips_; }
  AudioMixer& mixer() { return mixer_; }
  const AudioMixer& mixer() const { return mixer_; }
  /// The current output; valid until SetDevice or OpenSdlDevice replaces it.
  AudioDevice& device() { return *device_; }

  /// Mixes into `device` from the next frame on; nullptr puts a NullAudioDevice back.
  void SetDevice(std::unique_ptr<AudioDevice> device);
  /// Switches to the system's sound output. Without one: logs one line, keeps the
  /// current device and returns false.
  bool OpenSdlDevice();

  /// Plays `clipName` once at a world position, fully 3D (1 m .. 500 m) in the SFX
  /// group, at `volume` (0..1). False, logged, for an unknown clip. The sound ends
  /// with its clip or with the scene.
  bool PlayClipAtPoint(std::string_view clipName, Vec3 position, float volume = 1);

  /// The listener 3D sound is heard from; nullptr when none is enabled.
  AudioListener* activeListener() const;
  /// Voices playing or paused.
  size_t voiceCount() const { return voices_.size(); }

  /// The gain (volume x attenuation x group gains, before panning) a voice of
  /// `source` at `volumeScale` would be mixed at now.
  float GainOf(const AudioSource& source, float volumeScale = 1) const;

  void LateFrame() override;
  void OnSceneUnloading() override;

 private:
  friend class AudioSource;
  friend class AudioListener;

  struct Voice {
    const AudioClip* clip = nullptr;
    Ref<AudioSource> source;  // empty for a clip played at a point
    bool fromSource = false;
    bool main = false;  // the source's main voice, which may loop
    Vec3 point{0};
    float volumeScale = 1;
    double position = 0;  // frames into the clip
    bool paused = false;
    bool finished = false;
    bool reported = false;
    bool mixed = false;  // gainL/gainR hold the last block's gains
    float gainL = 0, gainR = 0;
    double startTime = 0;
    std::string sourceName;
  };
  struct Ear {
    Vec3 position{0};
    Quat rotation = math::Identity();
  };
  struct Gains {
    float gain = 0;
    float left = 0, right = 0;
  };

  void StartVoice(AudioSource& source, const AudioClip& clip, bool main, float volumeScale);
  void StopVoices(const AudioSource& source);
  void PauseVoices(const AudioSource& source, bool paused);
  Voice* MainVoice(const AudioSource& source);
  const Voice* MainVoice(const AudioSource& source) const;
  bool Sounding(const AudioSource& source) const;
  void AddListener(AudioListener& listener);
  void RemoveListener(AudioListener& listener);

  Ear CurrentEar() const;
  Gains Evaluate(const Voice& voice, const Ear& ear) const;
  MixerGroup GroupOf(const AudioSource& source) const;
  bool Loops(const Voice& voice) const;
  float Step(const Voice& voice) const;
  void Skip(int64_t frames);
  void Mix(int64_t frames, const Ear& ear);
  void Prune();

  World& world_;
  AudioClips clips_;
  AudioMixer mixer_;
  std::unique_ptr<AudioDevice> device_;
  std::vector<Voice> voices_;
  std::vector<Ref<AudioListener>> listeners_;  // enable order
  std::vector<float> block_;
  double lag_ = 0;  // frames of real time not yet mixed
};

}  // namespace hollow

#pragma once
// A sound as PCM float samples at 48 kHz, mono or stereo (interleaved left, right).
// Clips are values; the World's library (AudioClips) keeps the ones voices play.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hollow {

class AudioClip {
 public:
  static constexpr int kSampleRate = 48000;  // frames per second of every clip

  AudioClip() = default;
  /// `samples` interleaved by `channels` (1 or 2); Problem() tells whether it is usable.
  AudioClip(std::string name, int channels, std::vector<float> samples);

  const std::string& name() const { return name_; }
  /// 1 (mono) or 2 (stereo).
  int channels() const { return channels_; }
  int frequency() const { return kSampleRate; }
  /// Samples per channel.
  int64_t frames() const { return channels_ > 0 ? int64_t(samples_.size()) / channels_ : 0; }
  /// Seconds.
  float length() const { return float(frames()) / kSampleRate; }
  /// Interleaved samples, nominally in -1..1; valid while the clip lives.
  std::span<const float> samples() const { return samples_; }

  /// Sample of `channel` (0 left, 1 right) at `frame`; a mono clip gives both channels
  /// the same sample; 0 outside the clip.
  float Sample(int64_t frame, int channel) const;

  /// Empty when the clip can be played, else what is wrong with it (one line).
  std::string Problem() const;

 private:
  std::string name_;
  int channels_ = 1;
  std::vector<float> samples_;
};

}  // namespace hollow

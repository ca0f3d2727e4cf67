#pragma once
// The device of headless runs and tests: it plays nothing, keeps the records of what
// started and measures the level of what was mixed.

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace hollow {

class NullAudioDevice : public AudioDevice {
 public:
  /// Records kept; older ones are dropped so a long headless match stays small.
  static constexpr size_t kMaxRecords = 4096;

  /// Without `mixes`, nothing is mixed for it (a bot's World, which nobody hears); what
  /// started is still recorded.
  explicit NullAudioDevice(bool mixes = true) : mixes_(mixes) {}

  const char* name() const override { return "null"; }
  /// Takes exactly what real time owes.
  int64_t FramesWanted(int64_t due) override { return due < 0 ? 0 : due; }
  void Submit(std::span<const float> stereo) override;
  void Played(const AudioPlayRecord& record) override;
  bool Mixes() const override { return mixes_; }

  /// What started, oldest first (at most kMaxRecords).
  const std::deque<AudioPlayRecord>& plays() const { return plays_; }
  /// Every record ever made, dropped ones included.
  uint64_t playCount() const { return playCount_; }
  void ClearPlays() { plays_.clear(); }

  /// Largest absolute sample of the last submitted block, both channels; 0 before any.
  float peak() const;
  /// Largest absolute sample of one channel (0 left, 1 right) of the last block.
  float peak(int channel) const;
  /// Root mean square over both channels of the last block.
  float rms() const;
  /// The last submitted block, interleaved; valid until the next Submit.
  std::span<const float> lastBlock() const { return last_; }
  /// Frames submitted in all.
  int64_t framesSubmitted() const { return frames_; }

 private:
  std::deque<AudioPlayRecord> plays_;
  uint64_t playCount_ = 0;
  std::vector<float> last_;
  int64_t frames_ = 0;
  bool mixes_ = true;
};

}  // namespace hollow

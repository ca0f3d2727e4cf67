/*
 * Holds only the newest submitted block beside a bounded list of play records, so the level
 * readings describe that one block while the frame and play counters run over the device's whole
 * life.
 */
#include "platform/audio/NullAudioDevice.h"

#include <algorithm>
#include <cmath>

namespace hollow {

void NullAudioDevice::Submit(std::span<const float> stereo) {
  last_.assign(stereo.begin(), stereo.end());
  frames_ += int64_t(stereo.size() / 2);
}

void NullAudioDevice::Played(const AudioPlayRecord& record) {
  ++playCount_;
  plays_.push_back(record);
  if (plays_.size() > kMaxRecords) plays_.pop_front();
}

float NullAudioDevice::peak() const {
  return std::max(peak(0), peak(1));
}

float NullAudioDevice::peak(int channel) const {
  float most = 0;
  // Samples alternate left and right, so a start of 0 or 1 with a step of 2 stays on one channel.
  for (size_t i = channel == 1 ? 1 : 0; i < last_.size(); i += 2)
    most = std::max(most, std::abs(last_[i]));
  return most;
}

float NullAudioDevice::rms() const {
  if (last_.empty()) return 0;
  double sum = 0;
  for (float s : last_) sum += double(s) * s;
  return float(std::sqrt(sum / double(last_.size())));
}

}  // namespace hollow

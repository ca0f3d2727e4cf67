/*
 * Holds a clip's interleaved samples, reads single ones and checks them. The constructor accepts
 * anything; Problem reports the first fault it finds.
 */
#include "platform/audio/AudioClip.h"

#include <cmath>

namespace hollow {

AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), samples_(std::move(samples)) {}

float AudioClip::Sample(int64_t frame, int channel) const {
  if (frame < 0 || frame >= frames()) return 0;
  // A mono clip answers from its only channel whichever is asked for. In a stereo clip, frame 3 of
  // the right channel is index 3 * 2 + 1 = 7.
  int c = channels_ == 2 && channel == 1 ? 1 : 0;
  return samples_[size_t(frame * channels_ + c)];
}

std::string AudioClip::Problem() const {
  if (name_.empty()) return "the clip has no name";
  // Must come before the whole-frames test below, where a channel count of 0 would be a division
  // by zero.
  if (channels_ != 1 && channels_ != 2)
    return "clip \"" + name_ + "\" has " + std::to_string(channels_) +
           " channels (1 or 2 are played)";
  if (samples_.empty()) return "clip \"" + name_ + "\" has no samples";
  if (samples_.size() % size_t(channels_) != 0)
    return "clip \"" + name_ + "\" has " + std::to_string(samples_.size()) +
           " samples, not a whole number of stereo frames";
  for (size_t i = 0; i < samples_.size(); ++i)
    if (!std::isfinite(samples_[i]))
      return "clip \"" + name_ + "\" has a sample that is not a number at index " +
             std::to_string(i);
  return {};
}

}  // namespace hollow

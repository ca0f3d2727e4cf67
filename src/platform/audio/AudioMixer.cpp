/*
 * Turns named decibel settings into linear gains for the mixer's groups. Each name has a row in
 * kExposed, and the row's index is also its place in values_, which is how the setters and getters
 * find it. GroupDb adds up one group's values, and GroupGain converts the sum and multiplies it by
 * the parent's gain. Nothing is cached, so a change counts from the next call.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Log.h"

namespace hollow {
namespace {

struct Exposed {
  std::string_view name;
  MixerGroup group;
};

// The row order matters: it fixes the index into values_ and the order of ParameterNames. Names
// are matched byte for byte.
constexpr std::array<Exposed, 5> kExposed = {{{"MASTERVOL", MixerGroup::Master},
                                              {"musicVolume", MixerGroup::Music},
                                              {"MUSİCVOL", MixerGroup::Music},
                                              {"sfxVolume", MixerGroup::SFX},
                                              {"SFXVOL", MixerGroup::SFX}}};

constexpr std::array<std::string_view, kExposed.size()> kNames = [] {
  std::array<std::string_view, kExposed.size()> names{};
  for (size_t i = 0; i < kExposed.size(); ++i) names[i] = kExposed[i].name;
  return names;
}();

}  // namespace

AudioMixer::AudioMixer(Log& log) : log_(log) {
  // Ties the size of values_ in the header to the table here, so a row added to only one of them
  // fails to compile.
  static_assert(kParameters == kExposed.size());
}

AudioMixer& AudioMixer::Of(World& world) {
  return AudioSystem::Of(world).mixer();
}

std::optional<size_t> AudioMixer::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < kExposed.size(); ++i)
    if (kExposed[i].name == name) return i;
  return std::nullopt;
}

bool AudioMixer::SetFloat(std::string_view name, float dB) {
  auto index = IndexOf(name);
  if (!index) {
    log_.Warning("AudioMixer: no exposed parameter \"" + std::string(name) + "\"");
    return false;
  }
  // Clamping would let NaN through, since its comparisons are false, and it would spread to the
  // group's gain. Infinities are refused here too rather than clamped.
  if (!std::isfinite(dB)) {
    log_.Warning("AudioMixer: \"" + std::string(name) + "\" set to a value that is not a number");
    return false;
  }
  values_[*index] = std::clamp(dB, kSilenceDb, kMaxDb);
  return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& out) const {
  auto index = IndexOf(name);
  if (!index) return false;
  out = values_[*index];
  return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
  auto index = IndexOf(name);
  if (!index) return false;
  values_[*index] = 0;
  return true;
}

float AudioMixer::GroupDb(MixerGroup group) const {
  float sum = 0;
  for (size_t i = 0; i < kExposed.size(); ++i) {
    if (kExposed[i].group != group) continue;
    // Tested before adding, so another parameter cannot lift a silenced group: -80 and +20 would
    // otherwise add up to -60, which is not silent.
    if (values_[i] <= kSilenceDb) return kSilenceDb;
    sum += values_[i];
  }
  // Two values of -50 add up to -100, which is returned as -80. There is no upper limit on the
  // sum: two at +20 give 40.
  return std::max(sum, kSilenceDb);
}

float AudioMixer::GroupGain(MixerGroup group) const {
  float gain = DbToGain(GroupDb(group));
  // The recursion ends at Master, which has no parent. Music at -20 dB (0.1) under Master at -20
  // dB (0.1) gives 0.01.
  if (auto parent = Parent(group)) gain *= GroupGain(*parent);
  return gain;
}

std::optional<MixerGroup> AudioMixer::Parent(MixerGroup group) {
  if (group == MixerGroup::Master) return std::nullopt;
  return MixerGroup::Master;
}

std::optional<MixerGroup> AudioMixer::FindGroup(std::string_view name) {
  for (MixerGroup g : {MixerGroup::Master, MixerGroup::Music, MixerGroup::SFX})
    if (GroupName(g) == name) return g;
  return std::nullopt;
}

std::string_view AudioMixer::GroupName(MixerGroup group) {
  switch (group) {
    case MixerGroup::Master:
      return "Master";
    case MixerGroup::Music:
      return "Music";
    case MixerGroup::SFX:
      return "SFX";
  }
  return "Master";
}

std::span<const std::string_view> AudioMixer::ParameterNames() {
  return kNames;
}

float AudioMixer::DbToGain(float dB) {
  // The formula alone would give 0.0001 at -80 dB, so silence needs its own case to be exactly 0.
  if (dB <= kSilenceDb) return 0;
  return std::pow(10.0f, dB / 20);
}

}  // namespace hollow

#pragma once
// The mixer of one World: a Master group with Music and SFX beneath it, and the
// levels the settings screens drive, exposed by name in decibels.
//
//   parameter      group
//   "MASTERVOL"    Master
//   "musicVolume"  Music
//   "MUSİCVOL"     Music   (dotted capital İ, U+0130)
//   "sfxVolume"    SFX
//   "SFXVOL"       SFX
//
// Every parameter starts at 0 dB and is kept within -80..+20 dB. The parameters of
// one group add up in decibels; a parameter at -80 dB (an off switch) silences its
// group whatever the others say, and a silent group silences the groups below it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace hollow {

class Log;
class World;

enum class MixerGroup : uint8_t { Master, Music, SFX };

class AudioMixer {
 public:
  static constexpr float kSilenceDb = -80;  // at or below: silence
  static constexpr float kMaxDb = 20;

  explicit AudioMixer(Log& log);

  /// The mixer of `world` (its AudioSystem's, which is added on first use).
  static AudioMixer& Of(World& world);

  /// Sets an exposed parameter in dB (kept within -80..+20). False, logged, for an
  /// unknown name or a value that is not a number; nothing changes then.
  bool SetFloat(std::string_view name, float dB);
  /// The parameter's value in dB; false (out untouched) for an unknown name.
  bool GetFloat(std::string_view name, float& out) const;
  /// Puts a parameter back to 0 dB; false for an unknown name.
  bool ClearFloat(std::string_view name);

  /// The group's own level in dB: the sum of its parameters, -80 when silenced.
  float GroupDb(MixerGroup group) const;
  /// Linear gain of a group with the groups above it; 0 when any of them is silent.
  float GroupGain(MixerGroup group) const;
  /// The group above `group`; nothing for Master.
  static std::optional<MixerGroup> Parent(MixerGroup group);

  /// "Master", "Music" or "SFX" (exact case) to its group.
  static std::optional<MixerGroup> FindGroup(std::string_view name);
  static std::string_view GroupName(MixerGroup group);
  /// The exposed parameter names, in the order of the table above.
  static std::span<const std::string_view> ParameterNames();
  /// 10^(dB/20); 0 at or below -80 dB.
  static float DbToGain(float dB);

 private:
  static constexpr size_t kParameters = 5;
  std::optional<size_t> IndexOf(std::string_view name) const;

  Log& log_;
  std::array<float, kParameters> values_{};
};

}  // namespace hollow

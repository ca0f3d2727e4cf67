#pragma once
// The game's stock sounds, made from oscillators, noise and envelopes. The noise is
// seeded per clip, so a clip comes out sample for sample the same on every run.

#include <optional>
#include <span>
#include <string_view>

#include "platform/audio/AudioClip.h"

namespace hollow {

class ClipSynth {
 public:
  /// Names of the clips it makes: "footstep", "breath", "growl", "door_creak", "engine",
  /// "explosion", "jumpscare", "sting", "click", "hover".
  static std::span<const std::string_view> Names();
  /// The clip called `name`; nothing when it makes no clip of that name.
  static std::optional<AudioClip> Make(std::string_view name);
};

}  // namespace hollow

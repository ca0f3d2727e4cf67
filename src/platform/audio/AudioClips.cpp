/*
 * Keeps clips in one map by name, filled by Register and by Find, which makes a stock clip when it
 * is first asked for. Entries are not replaced or removed, and each clip sits behind its own
 * unique_ptr, so the pointers Find returns stay valid as the map grows.
 */
#include "platform/audio/AudioClips.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/ClipSynth.h"
#include "platform/engine/Log.h"

namespace hollow {
namespace {

bool IsStock(std::string_view name) {
  auto names = ClipSynth::Names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

AudioClips::AudioClips(Log& log) : log_(log) {}

AudioClips& AudioClips::Of(World& world) {
  return AudioSystem::Of(world).clips();
}

const AudioClip* AudioClips::Find(std::string_view name) {
  auto it = clips_.find(name);
  if (it != clips_.end()) return it->second.get();
  std::optional<AudioClip> made = ClipSynth::Make(name);
  // A name the synthesiser does not know is not remembered, so it is tried again at the next call.
  if (!made) return nullptr;
  auto clip = std::make_unique<AudioClip>(std::move(*made));
  const AudioClip* out = clip.get();
  clips_.emplace(std::string(name), std::move(clip));
  return out;
}

bool AudioClips::Has(std::string_view name) const {
  return clips_.find(name) != clips_.end() || IsStock(name);
}

bool AudioClips::Register(AudioClip clip) {
  std::string problem = clip.Problem();
  if (!problem.empty()) {
    log_.Error("AudioClips: " + problem + "; not registered");
    return false;
  }
  // Has also covers stock names not made yet, so a registered clip cannot take one before Find
  // creates it.
  if (Has(clip.name())) {
    log_.Error("AudioClips: a clip called \"" + clip.name() + "\" already exists; not registered");
    return false;
  }
  // The name is copied first because the clip that owns it is moved from in the next statement.
  std::string name = clip.name();
  clips_.emplace(std::move(name), std::make_unique<AudioClip>(std::move(clip)));
  return true;
}

}  // namespace hollow

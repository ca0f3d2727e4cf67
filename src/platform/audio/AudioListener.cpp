/*
 * Joins the World's audio system when enabled and leaves it when disabled.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"

namespace hollow {

HOLLOW_TYPE(AudioListener) {}

void AudioListener::OnEnable() {
  AudioSystem::Of(*world()).AddListener(*this);
}

void AudioListener::OnDisable() {
  // Only looks the system up, where Of would create one just to leave it.
  if (AudioSystem* audio = world()->system<AudioSystem>()) audio->RemoveListener(*this);
}

}  // namespace hollow

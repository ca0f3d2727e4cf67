/*
 * Pushes interleaved float stereo into SDL's queue rather than serving a callback. Opening takes
 * the audio subsystem and then a device, and the destructor gives them back in reverse order. Both
 * the request for frames and the submission measure against what SDL still holds queued.
 */
#include "platform/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>

#include "platform/audio/AudioClip.h"

namespace hollow {
namespace {

constexpr int64_t kFrameBytes = 2 * int64_t(sizeof(float));

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no audio driver: ") + SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = AudioClip::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    error = std::string("no audio device: ") + SDL_GetError();
    // No object exists yet whose destructor would balance the successful init above.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // SDL opens a device paused; until this call the queue would fill and never drain.
  SDL_PauseAudioDevice(id, 0);
  return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(id));
}

SdlAudioDevice::~SdlAudioDevice() {
  SDL_CloseAudioDevice(id_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int64_t SdlAudioDevice::queuedFrames() const {
  return int64_t(SDL_GetQueuedAudioSize(id_)) / kFrameBytes;
}

int64_t SdlAudioDevice::FramesWanted(int64_t due) {
  int64_t ahead = std::clamp(2 * due, kMinAheadFrames, kMaxAheadFrames);
  // With 800 due, twice that is raised to 2048; if 500 are still queued, 1548 are wanted.
  return std::max<int64_t>(0, ahead - queuedFrames());
}

void SdlAudioDevice::Submit(std::span<const float> stereo) {
  int64_t frames = int64_t(stereo.size() / 2);
  frames = std::min(frames, std::max<int64_t>(0, kMaxAheadFrames - queuedFrames()));
  if (frames <= 0) return;
  SDL_QueueAudio(id_, stereo.data(), Uint32(frames * kFrameBytes));
}

}  // namespace hollow

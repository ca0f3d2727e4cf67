#pragma once
// The system's sound output through SDL2. The game thread queues mixed frames a
// little ahead of the device (between kMinAheadFrames and kMaxAheadFrames), so the
// queue stays bounded whatever the frame rate.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/AudioDevice.h"

namespace hollow {

class SdlAudioDevice : public AudioDevice {
 public:
  static constexpr int64_t kMinAheadFrames = 2048;   // about 43 ms
  static constexpr int64_t kMaxAheadFrames = 12000;  // 250 ms

  /// Opens the default output at 48 kHz stereo; nullptr, with `error` set to one line,
  /// when there is no driver or no device (servers, displays without sound).
  static std::unique_ptr<SdlAudioDevice> Open(std::string& error);
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  const char* name() const override { return "sdl"; }
  /// Enough to keep the queue about two frames of `due` ahead, within the bounds.
  int64_t FramesWanted(int64_t due) override;
  /// Queues the frames; what would overfill the bound is dropped.
  void Submit(std::span<const float> stereo) override;
  /// Frames queued and not yet played.
  int64_t queuedFrames() const;

 private:
  explicit SdlAudioDevice(uint32_t id) : id_(id) {}
  uint32_t id_;
};

}  // namespace hollow

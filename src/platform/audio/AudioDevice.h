#pragma once
// Where the mixed sound goes. The AudioSystem asks the device each frame how much
// it wants and hands it that many frames of interleaved stereo at 48 kHz.

#include <cstdint>
#include <span>
#include <string>

namespace hollow {

/// A voice that began to sound: what the device is told when a voice is first mixed.
struct AudioPlayRecord {
  std::string clip;    // clip name
  std::string source;  // name of the source's object; empty for a clip played at a point
  double time = 0;     // the World's real time (s) when it was started
  float gain = 0;      // volume x distance attenuation x group gains it was first mixed at
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  /// "null", "sdl", ...: for logs.
  virtual const char* name() const = 0;
  /// Frames the device takes now, given `due` frames of real time owed since the last
  /// mix; a device with its own clock may ask for more or fewer. Never negative.
  virtual int64_t FramesWanted(int64_t due) = 0;
  /// Takes mixed frames: interleaved left, right, each in -1..1. Not kept past the call.
  virtual void Submit(std::span<const float> stereo) = 0;
  /// A voice started sounding.
  virtual void Played(const AudioPlayRecord& record) { (void)record; }
  /// False for an output nobody hears: its frames are then owed as before, but the
  /// voices only move on through their clips and nothing is mixed or submitted.
  virtual bool Mixes() const { return true; }
};

}  // namespace hollow

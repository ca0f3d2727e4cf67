#pragma once
// A sound emitter on an object. It plays one clip at a time as its main voice
// (Play, Stop, Pause) plus any number of overlapping one-shots (PlayOneShot). The
// World's AudioSystem mixes its voices each frame, reading the fields below as they
// are then, so a volume or a position changed while playing is heard at once.
//
// 3D falloff is linear: full volume up to minDistance, silent from maxDistance on,
// a straight line between. spatialBlend mixes that with the flat 2D level.

#include <string>
#include <string_view>

#include "platform/engine/Behaviour.h"

namespace hollow {

class AudioSource : public Behaviour {
  HOLLOW_COMPONENT(AudioSource, Behaviour)

 public:
  std::string clip;            // name of the clip Play uses (AudioClips); read at Play
  float volume = 1;            // 0..1
  float pitch = 1;             // playback rate, 0..3; 2 plays an octave up in half the time
  bool loop = false;           // the main voice starts over at its end; one-shots never loop
  bool playOnAwake = true;     // Play whenever the source becomes enabled
  float spatialBlend = 0;      // 0 flat (2D) .. 1 placed in the world (3D)
  float minDistance = 1;       // m; full volume this close
  float maxDistance = 500;     // m; silent this far and beyond
  std::string output = "SFX";  // mixer group: "Master", "Music" or "SFX"
  bool mute = false;           // voices go on, silently

  /// Starts the main voice on `clip` from its beginning (cutting off what it played),
  /// or resumes it when paused. Logged and skipped for an unknown clip or a source
  /// that is not active and enabled.
  void Play();
  /// Plays `clipName` once over whatever else is playing, at `volumeScale` (0 or more)
  /// times the volume. Logged and skipped as Play.
  void PlayOneShot(std::string_view clipName, float volumeScale = 1);
  /// Ends the main voice and the one-shots.
  void Stop();
  /// Holds every voice where it is; Play or UnPause carries on.
  void Pause();
  void UnPause();
  /// True while some voice of this source sounds (not paused, not finished).
  bool isPlaying() const;
  /// Seconds into the main voice's clip; 0 when it has none.
  float time() const;
  /// Moves the main voice to `seconds` into its clip (clamped to the clip).
  void setTime(float seconds);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool CanPlay(std::string_view clipName, const char* what);

  // What was last reported, so that one bad name logs once, not at every footstep.
  std::string lastMissing_;
  std::string badGroup_;
};

}  // namespace hollow

#pragma once
// A legacy clip player: named clips of a given length, played one at a time.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace hollow {

class Animation : public Behaviour {
  HOLLOW_COMPONENT(Animation, Behaviour)

 public:
  std::vector<std::string> clipNames;
  std::vector<float> clipLengths;  // seconds, in the order of clipNames
  std::string clip;                // the default clip
  bool playAutomatically = false;  // play `clip` when the object starts
  bool loop = false;
  float speed = 1;

  /// Plays the default clip; false when there is none.
  bool Play();
  /// Plays a clip from its start; false (logged) when the clip is unknown.
  bool Play(std::string_view name);
  void PlayNamed(std::string name) { Play(name); }
  void Stop();
  bool isPlaying() const { return !current_.empty(); }
  bool IsPlaying(std::string_view name) const { return current_ == name; }
  /// Seconds into the current clip.
  float clipTime() const { return time_; }
  const std::string& currentClip() const { return current_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  float LengthOf(std::string_view name) const;
  std::string current_;
  float time_ = 0;
};

}  // namespace hollow

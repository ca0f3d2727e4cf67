#pragma once
// The parameters of an animation controller: floats (optionally damped), bools and
// triggers, a playback speed and a rig. Game code only sets them; the drawing side
// reads them to pose the body.

#include <map>
#include <string>
#include <string_view>

#include "platform/engine/Behaviour.h"

namespace hollow {

class Animator : public Behaviour {
  HOLLOW_COMPONENT(Animator, Behaviour)

 public:
  std::string controller;  // the controller's name in the content
  std::string avatar;      // the rig the controller drives
  float speed = 1;         // playback speed; 0 freezes the pose

  void SetFloat(std::string_view name, float value);
  /// Moves the parameter toward `value`, taking about `dampTime` seconds, by one
  /// step of `deltaTime` seconds.
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
  /// 0 for a parameter never set.
  float GetFloat(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  /// A trigger stays set until the pose consumes it or ResetTrigger clears it.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetTrigger(std::string_view name) const;
  /// Clears the trigger and tells whether it was set.
  bool ConsumeTrigger(std::string_view name);
  /// Picks up a changed rig.
  void Rebind() { ++rebinds_; }
  int rebindCount() const { return rebinds_; }

 private:
  struct FloatParam {
    float value = 0;
    float velocity = 0;
  };
  std::map<std::string, FloatParam, std::less<>> floats_;
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, bool, std::less<>> triggers_;
  int rebinds_ = 0;
};

}  // namespace hollow

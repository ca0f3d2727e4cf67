#pragma once
// What the local player sees of the own death, over the jumpscare picture and the
// camera's fall: caught by the monster, a sting and a shake of the monster's face;
// either way, a line saying what happened, until the spectator view takes over.

#include <cstdint>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace hollow {

class DeathScreen : public Behaviour {
  HOLLOW_COMPONENT(DeathScreen, Behaviour)

 public:
  static constexpr const char* kSting = "sting";
  static constexpr float kShakeSeconds = 0.6f;
  static constexpr float kShakePixels = 40;      ///< reference pixels at the start of the shake
  static constexpr float kCaughtLineDelay = 1;   ///< the face first, then the words
  static constexpr float kFallLineDelay = 0.5f;  ///< while the camera falls

  /// The screen of the current scene, set when it is created.
  static inline PerWorld<DeathScreen> instance;

  Ref<UIRect> face;         ///< the jumpscare picture that shakes
  Ref<Text> line;           ///< the death line; its object is hidden until it is due
  Ref<AudioSource> source;  ///< plays the sting

  /// The local player died with death `kind`: 1 caught by the monster, 0 a dead zone;
  /// another kind shows nothing.
  void Show(int32_t kind);
  /// The line of death `kind`; empty for a kind that shows none.
  static std::string LineFor(int32_t kind);
  /// True while the face shakes.
  bool shaking() const { return shakeLeft_ > 0; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  Routine ShowLine(std::string text, float delay);
  float shakeLeft_ = 0;
  Vec2 faceRest_{0, 0};
};

}  // namespace hollow

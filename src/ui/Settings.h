#pragma once
// The settings screen of the menu: on/off switches for all sound, the music and the
// effects, and one button per graphics quality level (its animation flag "open"
// marks the chosen one, and its picture takes `openColor` so the player sees it).

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"

namespace hollow {

class World;

class Settings : public Behaviour {
  HOLLOW_COMPONENT(Settings, Behaviour)

 public:
  /// Stored on/off switches (int, 1 on) and the mixer levels they drive.
  static constexpr std::string_view kMaster = "MASTER";
  static constexpr std::string_view kMusic = "MUSİC";
  static constexpr std::string_view kSfx = "SFX";
  static constexpr std::string_view kMasterVol = "MASTERVOL";
  static constexpr std::string_view kMusicVol = "MUSİCVOL";
  static constexpr std::string_view kSfxVol = "SFXVOL";
  /// Mixer level of a switch that is on / off, in dB.
  static constexpr float kOnDb = 0;
  static constexpr float kOffDb = -80;

  Ref<Toggle> master;
  Ref<Toggle> music;
  Ref<Toggle> sfx;
  Ref<Button> startTopButton;                  ///< the first tab, opened at start
  std::vector<Ref<Animator>> buttons;          ///< one per quality level, in level order
  Color openColor{0.42f, 0.07f, 0.05f, 0.9f};  ///< the chosen level's button picture

  /// Bound to the toggles: the mixer level and the stored switch follow the toggle.
  void SetMasterVal();
  void SetMusicVal();
  void SetSfxVal();
  /// Bound to the quality buttons: marks the level's button and switches to that level.
  void SetGrap(int32_t level);
  /// Marks the current level's button without changing the level.
  void SetEnable();

  /// The stored switch `key`; a missing one is first stored as 1.
  static int32_t ReadSwitch(Prefs& prefs, std::string_view key);
  /// Clears the flag "open" of every button and sets it on entry `level`.
  static void MarkLevel(const std::vector<Ref<Animator>>& buttons, int32_t level);

 protected:
  void Start() override;
  /// A level chosen elsewhere (the options' preset list) moves the mark too.
  void Update() override;

 private:
  void Apply(const Ref<Toggle>& toggle, std::string_view mixerKey, std::string_view key);
  /// Marks `level` and colours its button's picture; the others get their own colours back.
  void Mark(int32_t level);

  std::vector<Color> ownColors_;  // of each button's picture, as the scene made it
  int32_t marked_ = -1;
};

}  // namespace hollow

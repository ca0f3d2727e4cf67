#pragma once
// The detailed graphics options: resolution, quality preset, anti-aliasing, shadows,
// texture resolution, anisotropic filtering, full screen and vertical sync. The
// stored choices are put in force when the screen is created; "Apply" puts the shown
// choices in force and stores them, "Revert" shows the preset's own values again.
// Stored choices belong to the level they were applied at: a level chosen since (here,
// by the quality buttons or in a match) brings its own values, at once and at the next
// start. Whatever changes the values, the lists show them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Toggle.h"

namespace hollow {

class QualitySettingsMenu : public Behaviour {
  HOLLOW_COMPONENT(QualitySettingsMenu, Behaviour)

 public:
  /// Stored settings of the options.
  static constexpr const char* kVSync = "vSync";                  // int: sync count
  static constexpr const char* kAliasing = "aliasing";            // int: samples
  static constexpr const char* kTexRes = "texRes";                // int: texture limit
  static constexpr const char* kShadowRes = "shadowRes";          // string: resolution name
  static constexpr const char* kShadowQuality = "shadowQuality";  // string: quality name
  static constexpr const char* kAniso = "aniso";                  // int: filtering level
  static constexpr const char* kOptionsLevel = "optionsLevel";    // int: level when applied
  static constexpr int32_t kDefaultAniso = 16;

  Ref<Dropdown> resolutions;
  Ref<Dropdown> qualityPreset;
  Ref<Dropdown> antiAliasing;
  Ref<Dropdown> shadowQuality;
  Ref<Dropdown> shadowRes;
  Ref<Dropdown> textureRes;
  Ref<Dropdown> anisotropic;
  Ref<Button> applyButton;
  Ref<Button> revertButton;
  Ref<Toggle> fullscreenToggle;
  Ref<Toggle> vSyncToggle;
  std::vector<int32_t> aliasing = {0, 2, 4, 8};
  std::vector<int32_t> texRes = {0, 1, 2, 3};
  std::vector<int32_t> af = {0, 2, 4, 8, 16};
  std::vector<std::string> shadowQualityList;
  std::vector<std::string> shadowResolutionList;
  std::vector<std::string> qualityNamesList;
  std::vector<Resolution> resolutionsList;
  int32_t aniso = kDefaultAniso;

  /// Switches to the chosen preset, then shows its values.
  void ApplyPreset();
  /// Shows (and puts in force) the values of the current preset.
  void ReadPreset();
  /// Puts the shown choices in force, then stores them.
  void ApplySettings();
  void Save();
  /// A level of 1 or more forces that filtering on every texture; 0 turns it off.
  void SetAnisotropic(int32_t level);

  /// The caption of each entry of the lists.
  static std::string AliasingName(int32_t samples);
  static std::string TextureName(int32_t limit);
  static std::string AnisoName(int32_t level);
  static std::string PresetName(const std::string& levelName);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Load();
  void BuildMenu();
  /// Every dropdown and the sync toggle show the values in force.
  void ShowCurrent();

  unsigned shownRevision_ = 0;
};

}  // namespace hollow

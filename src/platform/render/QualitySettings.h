#pragma once
// The graphics quality of one World: six named levels, each a preset of the values
// below, and the current values, which the options screen may change one by one.
// The renderer applies the current values at the start of each frame it draws;
// without a window they are only kept. The chosen level is remembered in the World's
// stored settings, so the game starts again at the level the player left it on.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hollow {

class Prefs;
class World;

enum class ShadowQuality { Disable, HardOnly, All };
enum class ShadowResolution { Low, Medium, High, VeryHigh };

/// "Disable", "HardOnly", "All" / "Low", "Medium", "High", "VeryHigh".
const char* ShadowQualityName(ShadowQuality q);
const char* ShadowResolutionName(ShadowResolution r);
/// By exact name; nullopt for any other text.
std::optional<ShadowQuality> ShadowQualityFromName(std::string_view name);
std::optional<ShadowResolution> ShadowResolutionFromName(std::string_view name);
/// Side of the shadow map in texels: 512, 1024, 2048 or 4096.
int ShadowMapSize(ShadowResolution r);

struct QualityLevel {
  std::string name;
  int vSyncCount = 0;          // 0 off, 1 every screen refresh
  int antiAliasing = 0;        // multisample count: 0, 2, 4 or 8
  int masterTextureLimit = 0;  // 0 full size; each step halves textures, up to 3
  ShadowQuality shadows = ShadowQuality::All;
  ShadowResolution shadowResolution = ShadowResolution::Medium;
  int anisotropicFiltering = 0;  // 0 off, else 1..16
  float resolutionScale = 1;     // share of the window's pixels drawn in 3D, 0.25..1
};

class QualitySettings {
 public:
  static constexpr int kLevels = 6;
  /// Stored setting (int) with the level last chosen.
  static constexpr const char* kLevelKey = "qualityLevel";

  /// The settings of `world`, made on first use at the stored level, else level 3 ("Good").
  static QualitySettings& Of(World& world);
  /// The presets, lowest first: "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic".
  static const std::array<QualityLevel, kLevels>& Levels();
  /// The level names in level order.
  static std::vector<std::string> names();

  QualitySettings();

  int GetQualityLevel() const { return level_; }
  /// Switches to a level (clamped to 0..5), takes its preset values and stores the level.
  /// The multisample count is an expensive change: without `applyExpensiveChanges` it
  /// stays as it is.
  void SetQualityLevel(int level, bool applyExpensiveChanges = true);

  int vSyncCount() const { return current_.vSyncCount; }
  /// Clamped to 0..4.
  void setVSyncCount(int count);
  int antiAliasing() const { return current_.antiAliasing; }
  /// Rounded down to 0, 2, 4 or 8.
  void setAntiAliasing(int samples);
  int masterTextureLimit() const { return current_.masterTextureLimit; }
  /// Clamped to 0..3.
  void setMasterTextureLimit(int limit);
  ShadowQuality shadows() const { return current_.shadows; }
  void setShadows(ShadowQuality q);
  ShadowResolution shadowResolution() const { return current_.shadowResolution; }
  void setShadowResolution(ShadowResolution r);
  int anisotropicFiltering() const { return current_.anisotropicFiltering; }
  /// Forces filtering on every texture at this level (clamped to 0..16); 0 turns it off.
  void setAnisotropicFiltering(int level);
  float resolutionScale() const { return current_.resolutionScale; }
  /// Clamped to 0.25..1.
  void setResolutionScale(float scale);

  /// The current values (named after the level they were last taken from).
  const QualityLevel& current() const { return current_; }
  /// Counts the changes of the level or of any value, so a screen that shows them can
  /// tell when another one changed them.
  unsigned revision() const { return revision_; }

 private:
  int level_ = 3;
  unsigned revision_ = 0;
  QualityLevel current_;
  Prefs* store_ = nullptr;  // the World's, from the first Of()
};

}  // namespace hollow

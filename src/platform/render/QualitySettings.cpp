/*
 * Keeps one World's graphics values as a copy of a preset row, which the setters then change value
 * by value. Of() fetches the World's instance and, the first time, restores the stored level.
 * SetQualityLevel copies a whole row and writes the level to the stored settings; the single-value
 * setters touch only the copy, so their changes last until the next level switch and are not
 * stored. Both raise the revision, even when the value ends up the same.
 */
#include "platform/render/QualitySettings.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/World.h"

namespace hollow {

const char* ShadowQualityName(ShadowQuality q) {
  switch (q) {
    case ShadowQuality::Disable:
      return "Disable";
    case ShadowQuality::HardOnly:
      return "HardOnly";
    case ShadowQuality::All:
      return "All";
  }
  return "All";
}

const char* ShadowResolutionName(ShadowResolution r) {
  switch (r) {
    case ShadowResolution::Low:
      return "Low";
    case ShadowResolution::Medium:
      return "Medium";
    case ShadowResolution::High:
      return "High";
    case ShadowResolution::VeryHigh:
      return "VeryHigh";
  }
  return "Medium";
}

std::optional<ShadowQuality> ShadowQualityFromName(std::string_view name) {
  for (auto q : {ShadowQuality::Disable, ShadowQuality::HardOnly, ShadowQuality::All})
    if (name == ShadowQualityName(q)) return q;
  return std::nullopt;
}

std::optional<ShadowResolution> ShadowResolutionFromName(std::string_view name) {
  for (auto r : {ShadowResolution::Low, ShadowResolution::Medium, ShadowResolution::High,
                 ShadowResolution::VeryHigh})
    if (name == ShadowResolutionName(r)) return r;
  return std::nullopt;
}

int ShadowMapSize(ShadowResolution r) {
  // The shift relies on the enumerators counting up from 0: High is 2, so 512 << 2 gives 2048.
  return 512 << static_cast<int>(r);
}

const std::array<QualityLevel, QualitySettings::kLevels>& QualitySettings::Levels() {
  using SQ = ShadowQuality;
  using SR = ShadowResolution;
  // The two cheapest levels also draw the scene at fewer pixels than the window has,
  // where a slow machine gains the most.
  static const std::array<QualityLevel, kLevels> levels = {{
      {"Fastest", 0, 0, 3, SQ::Disable, SR::Low, 0, 0.5f},
      {"Fast", 0, 0, 2, SQ::HardOnly, SR::Low, 0, 0.75f},
      {"Simple", 0, 0, 1, SQ::All, SR::Medium, 2, 1},
      {"Good", 0, 0, 0, SQ::All, SR::Medium, 4, 1},
      {"Beautiful", 1, 2, 0, SQ::All, SR::High, 8, 1},
      {"Fantastic", 1, 4, 0, SQ::All, SR::VeryHigh, 16, 1},
  }};
  return levels;
}

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> out;
  for (const auto& l : Levels()) out.push_back(l.name);
  return out;
}

QualitySettings& QualitySettings::Of(World& world) {
  QualitySettings& q = world.state<QualitySettings>();
  if (!q.store_) {
    Prefs& prefs = world.prefs();
    // store_ is still null here, so restoring the level does not write it back; a stored 9 becomes
    // level 5 in memory only.
    if (prefs.HasKey(kLevelKey)) q.SetQualityLevel(prefs.GetInt(kLevelKey, q.level_));
    q.store_ = &prefs;
  }
  return q;
}

// level_ is declared before current_ and so is already 3 when it picks the row.
QualitySettings::QualitySettings() : current_(Levels()[static_cast<size_t>(level_)]) {}

void QualitySettings::SetQualityLevel(int level, bool applyExpensiveChanges) {
  level_ = std::clamp(level, 0, kLevels - 1);
  // Read before the row is overwritten, since the old sample count may have to survive the switch.
  int samples = current_.antiAliasing;
  current_ = Levels()[static_cast<size_t>(level_)];
  if (!applyExpensiveChanges) current_.antiAliasing = samples;
  if (store_) store_->SetInt(kLevelKey, level_);
  ++revision_;
}

void QualitySettings::setVSyncCount(int count) {
  current_.vSyncCount = std::clamp(count, 0, 4);
  ++revision_;
}

void QualitySettings::setAntiAliasing(int samples) {
  // Takes the next lower step: 5 gives 4, while 1 and negative counts give 0.
  current_.antiAliasing = samples >= 8 ? 8 : samples >= 4 ? 4 : samples >= 2 ? 2 : 0;
  ++revision_;
}

void QualitySettings::setMasterTextureLimit(int limit) {
  current_.masterTextureLimit = std::clamp(limit, 0, 3);
  ++revision_;
}

void QualitySettings::setShadows(ShadowQuality q) {
  current_.shadows = q;
  ++revision_;
}

void QualitySettings::setShadowResolution(ShadowResolution r) {
  current_.shadowResolution = r;
  ++revision_;
}

void QualitySettings::setAnisotropicFiltering(int level) {
  current_.anisotropicFiltering = std::clamp(level, 0, 16);
  ++revision_;
}

void QualitySettings::setResolutionScale(float scale) {
  // std::clamp would pass a NaN through, so a scale that is not finite becomes full size instead.
  current_.resolutionScale = std::isfinite(scale) ? std::clamp(scale, 0.25f, 1.0f) : 1.0f;
  ++revision_;
}

}  // namespace hollow

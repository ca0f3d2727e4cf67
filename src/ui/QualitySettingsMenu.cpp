/*
 * Moves graphics options between three places: the stored prefs, the QualitySettings in force and
 * the menu's controls. Awake builds the lists, loads the prefs into the settings and then fills
 * the controls from them. After that the settings lead: Update compares their revision with the
 * one last shown and redraws the controls when it differs. ApplySettings goes the other way, from
 * controls to settings and screen, and ends in Save. The dropdowns work by index, so their entries
 * must stay in the order of the tables they were filled from.
 */
#include "ui/QualitySettingsMenu.h"

#include <algorithm>

#include "platform/engine/World.h"
#include "platform/render/QualitySettings.h"

namespace hollow {

HOLLOW_TYPE(QualitySettingsMenu) {
  t.Field("resolutions", &QualitySettingsMenu::resolutions)
      .Field("qualityPreset", &QualitySettingsMenu::qualityPreset)
      .Field("antiAliasing", &QualitySettingsMenu::antiAliasing)
      .Field("shadowQuality", &QualitySettingsMenu::shadowQuality)
      .Field("shadowRes", &QualitySettingsMenu::shadowRes)
      .Field("textureRes", &QualitySettingsMenu::textureRes)
      .Field("anisotropic", &QualitySettingsMenu::anisotropic)
      .Field("applyButton", &QualitySettingsMenu::applyButton)
      .Field("revertButton", &QualitySettingsMenu::revertButton)
      .Field("fullscreenToggle", &QualitySettingsMenu::fullscreenToggle)
      .Field("vSyncToggle", &QualitySettingsMenu::vSyncToggle)
      .Field("aliasing", &QualitySettingsMenu::aliasing)
      .Field("texRes", &QualitySettingsMenu::texRes)
      .Field("af", &QualitySettingsMenu::af)
      .Field("aniso", &QualitySettingsMenu::aniso);
  t.Operation("ApplyPreset", &QualitySettingsMenu::ApplyPreset)
      .Operation("ReadPreset", &QualitySettingsMenu::ReadPreset)
      .Operation("ApplySettings", &QualitySettingsMenu::ApplySettings)
      .Operation("Save", &QualitySettingsMenu::Save)
      .Operation("SetAnisotropic", &QualitySettingsMenu::SetAnisotropic);
}

namespace {

// Index of `value` in `table`; else of the largest entry below it; else 0.
int IndexIn(const std::vector<int32_t>& table, int32_t value) {
  // With the table 0, 2, 4, 8 and the value 6, best moves to 0, 1 and 2 and stays there, since 8
  // is too large: the entry 4 is chosen. Of equal entries the last wins. An empty table also gives
  // 0, which Entry then answers with its fallback.
  int best = 0;
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] <= value && table[i] >= table[static_cast<size_t>(best)])
      best = static_cast<int>(i);
  return best;
}

int IndexIn(const std::vector<std::string>& names, const std::string& name) {
  auto it = std::find(names.begin(), names.end(), name);
  // An unknown name selects the first entry, so a dropdown still has something to show.
  return it == names.end() ? 0 : static_cast<int>(it - names.begin());
}

// Entry `index` of `table`; `fallback` when out of range.
template <class T>
T Entry(const std::vector<T>& table, int index, T fallback) {
  // Callers pass -1 for a missing dropdown, which lands here as out of range and yields the
  // fallback, usually the value already in force.
  return index >= 0 && static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)]
                                                                 : fallback;
}

int Selected(const Ref<Dropdown>& d, int fallback) {
  const Dropdown* dropdown = d.get();
  return dropdown ? dropdown->value : fallback;
}

void Fill(const Ref<Dropdown>& d, const std::vector<std::string>& entries, int selected) {
  Dropdown* dropdown = d.get();
  if (!dropdown) return;
  dropdown->ClearOptions();
  dropdown->AddOptions(entries);
  // Set without notifying: a selection made by code is not a choice by the player and must not run
  // the listeners.
  dropdown->SetValueWithoutNotify(selected);
  dropdown->RefreshShownValue();
}

template <class T, class F>
std::vector<std::string> Captions(const std::vector<T>& values, F caption) {
  std::vector<std::string> out;
  for (const T& v : values) out.push_back(caption(v));
  return out;
}

}  // namespace

std::string QualitySettingsMenu::AliasingName(int32_t samples) {
  // For example 0 gives "Off" and 4 gives "4x Multi Sampling".
  return samples == 0 ? "Off" : std::to_string(samples) + "x Multi Sampling";
}

std::string QualitySettingsMenu::TextureName(int32_t limit) {
  // The limit counts downwards in quality: 0 is the finest, 3 the coarsest.
  switch (limit) {
    case 0:
      return "VeryHigh";
    case 1:
      return "High";
    case 2:
      return "Medium";
    case 3:
      return "Low";
  }
  return "Error";
}

std::string QualitySettingsMenu::AnisoName(int32_t level) {
  return level == 0 ? "Off" : std::to_string(level) + "x";
}

std::string QualitySettingsMenu::PresetName(const std::string& levelName) {
  for (const char* known : {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"})
    if (levelName == known) return levelName;
  // Only the caption changes for an unknown level; its place in the list, and so the index handed
  // to SetQualityLevel, stays the same.
  return "Error";
}

void QualitySettingsMenu::Awake() {
  const Screen& screen = Screen::Of(*world());
  resolutionsList = screen.resolutions();
  // A window of a size the display does not list keeps its size on "Apply".
  const bool listed =
      std::any_of(resolutionsList.begin(), resolutionsList.end(), [&](const Resolution& r) {
        return r.width == screen.width() && r.height == screen.height();
      });
  if (!listed) {
    const Resolution own{screen.width(), screen.height(), 0};
    // Inserted before the first larger size, which keeps an ascending list ascending: 1600 x 900
    // goes between 1280 x 720 and 1920 x 1080. If none is larger, it goes to the end.
    auto at =
        std::find_if(resolutionsList.begin(), resolutionsList.end(), [&](const Resolution& r) {
          return r.width > own.width || (r.width == own.width && r.height > own.height);
        });
    resolutionsList.insert(at, own);
  }
  qualityNamesList = QualitySettings::names();
  // These strings are captions and also the names that the FromName functions parse and the Name
  // functions return. A changed spelling would make ShowCurrent fall back to the first entry and
  // ApplySettings skip the value.
  shadowQualityList = {"Disable", "HardOnly", "All"};
  shadowResolutionList = {"Low", "Medium", "High", "VeryHigh"};
  // Load must run before BuildMenu, which selects the anisotropic entry from aniso.
  Load();
  BuildMenu();
}

void QualitySettingsMenu::Load() {
  QualitySettings& q = QualitySettings::Of(*world());
  const Prefs& prefs = world()->prefs();
  // Options stored under another quality level are not applied over the present one. If level 2
  // was stored and 4 is now in force, the stored details are passed over and only aniso and the
  // two toggles are read from what is in force. Without a stored level, loading goes on below.
  if (prefs.HasKey(kOptionsLevel) && prefs.GetInt(kOptionsLevel, -1) != q.GetQualityLevel()) {
    aniso = q.anisotropicFiltering();
    if (Toggle* t = vSyncToggle.get()) t->SetIsOnWithoutNotify(q.vSyncCount() > 0);
    if (Toggle* t = fullscreenToggle.get())
      t->SetIsOnWithoutNotify(Screen::Of(*world()).fullScreen());
    return;
  }
  // Names are only ever written from the lists; anything else leaves the value in force.
  auto byName = [&](const char* key, auto parse, auto apply) {
    if (!prefs.HasKey(key)) return;
    const std::string name = prefs.GetString(key);
    if (auto value = parse(name))
      apply(*value);
    else
      log().Warning(describe() + ": stored \"" + key + "\" is \"" + name +
                    "\", which is not one of its names; kept as it is");
  };
  byName(kShadowQuality, ShadowQualityFromName, [&](ShadowQuality v) { q.setShadows(v); });
  // A missing key reads back the current value, so setting it changes nothing; the same holds for
  // anti-aliasing and the texture limit.
  q.setVSyncCount(prefs.GetInt(kVSync, q.vSyncCount()));
  if (Toggle* t = vSyncToggle.get()) t->SetIsOnWithoutNotify(q.vSyncCount() > 0);
  q.setAntiAliasing(prefs.GetInt(kAliasing, q.antiAliasing()));
  q.setMasterTextureLimit(prefs.GetInt(kTexRes, q.masterTextureLimit()));
  byName(kShadowRes, ShadowResolutionFromName,
         [&](ShadowResolution v) { q.setShadowResolution(v); });
  // Unlike the others, a missing anisotropic value falls back to a fixed default and not to the
  // value in force.
  aniso = prefs.GetInt(kAniso, kDefaultAniso);
  SetAnisotropic(aniso);
  if (Toggle* t = fullscreenToggle.get())
    t->SetIsOnWithoutNotify(Screen::Of(*world()).fullScreen());
}

void QualitySettingsMenu::BuildMenu() {
  const Screen& screen = Screen::Of(*world());
  int current = 0;
  std::vector<std::string> sizes;
  for (size_t i = 0; i < resolutionsList.size(); ++i) {
    const Resolution& r = resolutionsList[i];
    sizes.push_back(std::to_string(r.width) + " x " + std::to_string(r.height));
    // The index is found here because ShowCurrent does not select a resolution. If several entries
    // share the window's size, the last one is taken.
    if (r.width == screen.width() && r.height == screen.height()) current = static_cast<int>(i);
  }
  Fill(resolutions, sizes, current);
  Fill(qualityPreset, Captions(qualityNamesList, PresetName),
       QualitySettings::Of(*world()).GetQualityLevel());
  // The zeros here and below are placeholders; ShowCurrent selects the real entries once the lists
  // are filled.
  Fill(antiAliasing, Captions(aliasing, AliasingName), 0);
  Fill(textureRes, Captions(texRes, TextureName), 0);
  Fill(anisotropic, Captions(af, AnisoName), IndexIn(af, aniso));
  Fill(shadowQuality, shadowQualityList, 0);
  Fill(shadowRes, shadowResolutionList, 0);
  ShowCurrent();

  // The listeners hold a Ref and look the menu up again at each call, doing nothing if it is gone.
  // They are added on each run of BuildMenu, so a second run would make one click act twice.
  Ref<QualitySettingsMenu> self(this);
  if (Dropdown* d = qualityPreset.get())
    d->onValueChanged.AddListener([self] {
      if (QualitySettingsMenu* m = self.get()) m->ApplyPreset();
    });
  if (Button* b = applyButton.get())
    b->onClick.AddListener([self] {
      if (QualitySettingsMenu* m = self.get()) m->ApplySettings();
    });
  if (Button* b = revertButton.get())
    b->onClick.AddListener([self] {
      if (QualitySettingsMenu* m = self.get()) m->ReadPreset();
    });
}

void QualitySettingsMenu::ShowCurrent() {
  const QualitySettings& q = QualitySettings::Of(*world());
  auto show = [](const Ref<Dropdown>& d, int index) {
    if (Dropdown* dropdown = d.get()) {
      // Notifying here would let the preset dropdown run ApplyPreset, which resets the single
      // options to the preset and comes back to ShowCurrent.
      dropdown->SetValueWithoutNotify(index);
      dropdown->RefreshShownValue();
    }
  };
  show(qualityPreset, q.GetQualityLevel());
  show(antiAliasing, IndexIn(aliasing, q.antiAliasing()));
  show(textureRes, IndexIn(texRes, q.masterTextureLimit()));
  show(shadowQuality, IndexIn(shadowQualityList, ShadowQualityName(q.shadows())));
  show(shadowRes, IndexIn(shadowResolutionList, ShadowResolutionName(q.shadowResolution())));
  aniso = q.anisotropicFiltering();
  show(anisotropic, IndexIn(af, aniso));
  // The resolution is only redrawn: a size picked but not yet applied stays selected.
  if (Dropdown* d = resolutions.get()) d->RefreshShownValue();
  if (Toggle* t = vSyncToggle.get()) t->SetIsOnWithoutNotify(q.vSyncCount() > 0);
  // Recorded last, so changes made before this call, such as those of ReadPreset, do not cause
  // another redraw in Update.
  shownRevision_ = q.revision();
}

void QualitySettingsMenu::Update() {
  // A change made elsewhere also replaces choices in the quality dropdowns that have not been
  // applied yet.
  if (QualitySettings::Of(*world()).revision() != shownRevision_) ShowCurrent();
}

void QualitySettingsMenu::ApplyPreset() {
  // The level must be set first, because ReadPreset looks up the level now in force. The prefs are
  // not written until Save.
  QualitySettings::Of(*world()).SetQualityLevel(Selected(qualityPreset, 0), true);
  ReadPreset();
}

void QualitySettingsMenu::ReadPreset() {
  QualitySettings& q = QualitySettings::Of(*world());
  const int level = q.GetQualityLevel();
  // The level is used as an index into the table of presets, so one outside it leaves everything
  // unchanged.
  if (level < 0 || level >= QualitySettings::kLevels) return;
  const QualityLevel& preset = QualitySettings::Levels()[static_cast<size_t>(level)];
  q.setVSyncCount(preset.vSyncCount);
  q.setAntiAliasing(preset.antiAliasing);
  q.setMasterTextureLimit(preset.masterTextureLimit);
  q.setShadows(preset.shadows);
  q.setShadowResolution(preset.shadowResolution);
  // The preset's value is brought to an entry the dropdown offers, and that entry is what gets
  // set, so menu and setting agree. With no entries at all, filtering is set to 0.
  const int entry = IndexIn(af, preset.anisotropicFiltering);
  if (Dropdown* d = anisotropic.get()) d->SetValueWithoutNotify(entry);
  SetAnisotropic(Entry(af, entry, 0));
  ShowCurrent();
}

void QualitySettingsMenu::ApplySettings() {
  QualitySettings& q = QualitySettings::Of(*world());
  SetAnisotropic(Entry(af, Selected(anisotropic, IndexIn(af, aniso)), aniso));
  const Toggle* sync = vSyncToggle.get();
  // The toggle knows only on and off, so a count of 2 becomes 1 when applied; without a toggle the
  // count becomes 0.
  q.setVSyncCount(sync && sync->isOn ? 1 : 0);
  q.setMasterTextureLimit(Entry(texRes, Selected(textureRes, -1), q.masterTextureLimit()));
  // A missing dropdown or a name that does not parse gives no value, and the shadow setting stays
  // as it is.
  if (auto v = ShadowQualityFromName(
          Entry<std::string>(shadowQualityList, Selected(shadowQuality, -1), "")))
    q.setShadows(*v);
  if (auto v = ShadowResolutionFromName(
          Entry<std::string>(shadowResolutionList, Selected(shadowRes, -1), "")))
    q.setShadowResolution(*v);
  q.setAntiAliasing(Entry(aliasing, Selected(antiAliasing, -1), q.antiAliasing()));
  Screen& screen = Screen::Of(*world());
  const Toggle* full = fullscreenToggle.get();
  // Without a resolution dropdown the current window size is passed again, so only the fullscreen
  // mode can change.
  const Resolution size = Entry(resolutionsList, Selected(resolutions, -1),
                                Resolution{screen.width(), screen.height()});
  screen.SetResolution(size.width, size.height, full ? full->isOn : screen.fullScreen());
  // Comes last because Save reads most values back from the settings just changed.
  Save();
}

void QualitySettingsMenu::Save() {
  const QualitySettings& q = QualitySettings::Of(*world());
  Prefs& prefs = world()->prefs();
  prefs.SetInt(kVSync, q.vSyncCount());
  // Anti-aliasing, like anisotropic filtering below, is stored from the dropdown's selection; the
  // value in force is used only if there is no valid selection. A direct call to Save therefore
  // stores a selection that has not been applied.
  prefs.SetInt(kAliasing, Entry(aliasing, Selected(antiAliasing, -1), q.antiAliasing()));
  prefs.SetInt(kTexRes, q.masterTextureLimit());
  prefs.SetString(kShadowRes, ShadowResolutionName(q.shadowResolution()));
  prefs.SetString(kShadowQuality, ShadowQualityName(q.shadows()));
  prefs.SetInt(kAniso, Entry(af, Selected(anisotropic, -1), aniso));
  // Ties the stored options to this level; Load compares it before using them.
  prefs.SetInt(kOptionsLevel, q.GetQualityLevel());
  prefs.Save();
}

void QualitySettingsMenu::SetAnisotropic(int32_t level) {
  aniso = level;
  // Levels below 1 switch filtering off: -1 sets 0, while aniso keeps -1 until ShowCurrent reads
  // the setting back.
  QualitySettings::Of(*world()).setAnisotropicFiltering(level >= 1 ? level : 0);
}

}  // namespace hollow

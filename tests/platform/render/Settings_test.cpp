/*
 * Checks the rules behind the drawing options without opening a window: quality presets and their
 * limits, lightmap sets, lamp flicker, screen requests and the translation of SDL input codes.
 * Quality, lightmaps and screen are fetched from a World through Of(world), so a fresh World gives
 * a test its defaults. Setters are followed by reads of the same object, which show whether a
 * value was taken, clamped or refused. SDL supplies constants here and is never initialised.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/engine/World.h"
#include "platform/render/Light.h"
#include "platform/render/Lightmaps.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"
#include "platform/render/SdlKeys.h"

namespace hollow {
namespace {

TEST(QualitySettingsTest, SixNamedLevelsCarryTheirPresets) {
  // One row per level, in level order; the row's index is the level number passed to
  // SetQualityLevel.
  struct Row {
    const char* name;
    int vSync, aa, textureLimit;
    ShadowQuality shadows;
    ShadowResolution resolution;
    int aniso;
    float scale;
  } rows[] = {
      {"Fastest", 0, 0, 3, ShadowQuality::Disable, ShadowResolution::Low, 0, 0.5f},
      {"Fast", 0, 0, 2, ShadowQuality::HardOnly, ShadowResolution::Low, 0, 0.75f},
      {"Simple", 0, 0, 1, ShadowQuality::All, ShadowResolution::Medium, 2, 1},
      {"Good", 0, 0, 0, ShadowQuality::All, ShadowResolution::Medium, 4, 1},
      {"Beautiful", 1, 2, 0, ShadowQuality::All, ShadowResolution::High, 8, 1},
      {"Fantastic", 1, 4, 0, ShadowQuality::All, ShadowResolution::VeryHigh, 16, 1},
  };
  World world;
  QualitySettings& q = QualitySettings::Of(world);
  // Asserted before the loop, because a level indexes both names() and rows.
  ASSERT_EQ(QualitySettings::names().size(), std::size(rows));
  for (int level = 0; level < QualitySettings::kLevels; ++level) {
    const Row& r = rows[level];
    EXPECT_EQ(QualitySettings::names()[static_cast<size_t>(level)], r.name);
    q.SetQualityLevel(level);
    EXPECT_EQ(q.GetQualityLevel(), level);
    EXPECT_EQ(q.vSyncCount(), r.vSync) << r.name;
    EXPECT_EQ(q.antiAliasing(), r.aa) << r.name;
    EXPECT_EQ(q.masterTextureLimit(), r.textureLimit) << r.name;
    EXPECT_EQ(q.shadows(), r.shadows) << r.name;
    EXPECT_EQ(q.shadowResolution(), r.resolution) << r.name;
    EXPECT_EQ(q.anisotropicFiltering(), r.aniso) << r.name;
    // An exact comparison works because 0.5, 0.75 and 1 have exact float forms.
    EXPECT_EQ(q.resolutionScale(), r.scale) << r.name;
  }
}

TEST(QualitySettingsTest, LevelsAndValuesStayInRange) {
  World world;
  QualitySettings& q = QualitySettings::Of(world);
  EXPECT_EQ(q.GetQualityLevel(), 3);  // a fresh World starts at "Good"
  q.SetQualityLevel(9);
  EXPECT_EQ(q.GetQualityLevel(), 5);
  q.SetQualityLevel(-2);
  EXPECT_EQ(q.GetQualityLevel(), 0);

  // Sample counts round down to 0, 2, 4 or 8: 3 becomes 2, 7 becomes 4, 64 stops at 8 and a
  // negative count becomes 0.
  struct Case {
    int asked, got;
  } samples[] = {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}, {7, 4}, {8, 8}, {64, 8}, {-3, 0}};
  for (const auto& c : samples) {
    q.setAntiAliasing(c.asked);
    EXPECT_EQ(q.antiAliasing(), c.got) << c.asked;
  }
  q.setMasterTextureLimit(7);
  EXPECT_EQ(q.masterTextureLimit(), 3);
  q.setAnisotropicFiltering(40);
  EXPECT_EQ(q.anisotropicFiltering(), 16);
  q.setVSyncCount(-1);
  EXPECT_EQ(q.vSyncCount(), 0);
  q.setResolutionScale(0.1f);
  EXPECT_EQ(q.resolutionScale(), 0.25f);
  // NaN compares false with both ends of a range, so a plain clamp would let it through; it has to
  // be caught separately and becomes full scale.
  q.setResolutionScale(NAN);
  EXPECT_EQ(q.resolutionScale(), 1.0f);
}

TEST(QualitySettingsTest, CheapLevelChangesKeepTheMultisampling) {
  World world;
  QualitySettings& q = QualitySettings::Of(world);
  q.SetQualityLevel(5);
  ASSERT_EQ(q.antiAliasing(), 4);
  // The false argument leaves the sample count alone while the other values follow the preset.
  // Without the argument, as in the call with 5, the sample count changes too.
  q.SetQualityLevel(0, false);
  EXPECT_EQ(q.antiAliasing(), 4);
  EXPECT_EQ(q.shadows(), ShadowQuality::Disable);  // the rest follows the level
  // The level is already 0, yet the call must still apply the preset's sample count rather than
  // return early.
  q.SetQualityLevel(0, true);
  EXPECT_EQ(q.antiAliasing(), 0);
}

TEST(QualitySettingsTest, ShadowNamesRoundTripAndOthersAreRefused) {
  for (auto s : {ShadowQuality::Disable, ShadowQuality::HardOnly, ShadowQuality::All})
    EXPECT_EQ(ShadowQualityFromName(ShadowQualityName(s)), s);
  for (auto r : {ShadowResolution::Low, ShadowResolution::Medium, ShadowResolution::High,
                 ShadowResolution::VeryHigh})
    EXPECT_EQ(ShadowResolutionFromName(ShadowResolutionName(r)), r);
  // Names must match exactly; an unknown one gives an empty result instead of a default.
  EXPECT_FALSE(ShadowQualityFromName("all"));
  EXPECT_FALSE(ShadowResolutionFromName("Ultra"));
  EXPECT_EQ(ShadowMapSize(ShadowResolution::Low), 512);
  EXPECT_EQ(ShadowMapSize(ShadowResolution::VeryHigh), 4096);
}

TEST(LightmapsTest, SwitchesWholeSetsAndReadsTheActiveOneBack) {
  World world;
  Lightmaps& maps = Lightmaps::Of(world);
  ASSERT_EQ(maps.count(), 3);
  EXPECT_EQ(maps.IndexOf("normal"), 0);
  EXPECT_EQ(maps.IndexOf("red"), 1);
  EXPECT_EQ(maps.IndexOf("green"), 2);
  EXPECT_EQ(maps.activeIndex(), -1);  // the scene's own lighting
  // There is no set to point at under index -1, so callers must test active() for null before
  // using it.
  EXPECT_EQ(maps.active(), nullptr);

  EXPECT_TRUE(maps.SetActive("green"));
  EXPECT_EQ(maps.activeIndex(), 2);
  EXPECT_EQ(maps.active()->name, "green");
  EXPECT_TRUE(maps.SetActive(2));  // again: no other effect
  EXPECT_EQ(maps.activeIndex(), 2);
  // With three sets the valid indices are -1 to 2. A refused index or name returns false and
  // leaves the active set as it was.
  EXPECT_FALSE(maps.SetActive(3));
  EXPECT_FALSE(maps.SetActive("blue"));
  EXPECT_EQ(maps.activeIndex(), 2);
  EXPECT_TRUE(maps.SetActive(-1));
  EXPECT_EQ(maps.activeIndex(), -1);

  World other;
  EXPECT_EQ(Lightmaps::Of(other).activeIndex(), -1);  // per World
}

// A lamp is on when no set is active, when no set names it, or when the active set names it.
// "Ceiling" is named by sets 0 and 2, so it goes dark under 1; "Torch" is named by none and stays
// lit under each.
TEST(LightmapsTest, LampsNamedBySetsShineOnlyUnderThem) {
  World world;
  Lightmaps& maps = Lightmaps::Of(world);
  maps.set(1)->lights = {"Alarm"};
  maps.set(0)->lights = {"Ceiling"};
  maps.set(2)->lights = {"Ceiling"};
  struct Case {
    int active;
    const char* lamp;
    bool on;
  } cases[] = {
      {-1, "Alarm", true},  {-1, "Ceiling", true}, {-1, "Torch", true},  {0, "Alarm", false},
      {0, "Ceiling", true}, {0, "Torch", true},    {1, "Alarm", true},   {1, "Ceiling", false},
      {1, "Torch", true},   {2, "Alarm", false},   {2, "Ceiling", true}, {2, "Torch", true},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(maps.SetActive(c.active));
    EXPECT_EQ(maps.LightOn(c.lamp), c.on) << c.active << " " << c.lamp;
  }
}

TEST(LightmapsTest, ReplacingTheSetsReturnsToTheScenesOwnLighting) {
  World world;
  Lightmaps& maps = Lightmaps::Of(world);
  maps.SetActive(1);
  maps.Replace({{"night", {0, 0, 0.1f, 1}, Color::White(), {}}});
  // Index 1 was active, but the new list has one set, so the old index would point past its end;
  // replacing therefore resets it.
  EXPECT_EQ(maps.activeIndex(), -1);
  EXPECT_EQ(maps.count(), 1);
  // Add returns the index of the new set: one set was there, so "day" becomes number 1.
  EXPECT_EQ(maps.Add({"day", Color::White(), Color::White(), {}}), 1);
  EXPECT_TRUE(maps.SetActive("day"));
}

TEST(LightTest, FlickerDipsWithinItsAmountAndRepeatsForTheSameTime) {
  World world;
  auto* lamp = world.CreateObject("Hall")->AddComponent<Light>();
  lamp->intensity = 2;
  lamp->flicker = 0.5f;
  // Each starts at the opposite end of the expected range, 1 to 2, so the first sample already
  // replaces the starting value or equals it.
  float lowest = 2, highest = 0;
  // 2000 samples 0.013 s apart cover about 26 s of the lamp's time.
  for (int i = 0; i < 2000; ++i) {
    double t = i * 0.013;
    float v = lamp->IntensityAt(t);
    // The value depends on the time asked for and not on earlier calls, so asking twice must give
    // the very same number.
    EXPECT_EQ(v, lamp->IntensityAt(t));
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  // With intensity 2 and flicker 0.5 the floor is 2 * (1 - 0.5) = 1; the small margin allows for
  // float rounding.
  EXPECT_GE(lowest, 1.0f - 1e-5f);  // never below intensity * (1 - flicker)
  EXPECT_LT(lowest, 1.6f);          // but it does dip
  EXPECT_NEAR(highest, 2.0f, 1e-5f);
  lamp->flicker = 0;
  // Zero flicker gives the exact intensity, which the drawing tests rely on when they compare
  // pictures from different times.
  EXPECT_EQ(lamp->IntensityAt(3.7), 2.0f);
}

TEST(ScreenTest, RequestsBecomeCurrentAndReachTheWindowSideOnce) {
  World world;
  Screen& s = Screen::Of(world);
  EXPECT_EQ(s.width(), 1280);
  EXPECT_EQ(s.height(), 720);
  Resolution r;
  bool full = false;
  // The default size is not a request: nothing is pending until SetResolution is called.
  EXPECT_FALSE(s.TakeRequest(r, full));
  // A height of 0 is raised to 1, so the window is never asked for an empty size.
  s.SetResolution(800, 0, true);
  EXPECT_EQ(s.width(), 800);
  EXPECT_EQ(s.height(), 1);
  EXPECT_TRUE(s.fullScreen());
  ASSERT_TRUE(s.TakeRequest(r, full));
  EXPECT_EQ(r, (Resolution{800, 1, 0}));
  EXPECT_TRUE(full);
  // Taking a request clears it, so the window is resized once and not on each frame.
  EXPECT_FALSE(s.TakeRequest(r, full));
  // Report carries the window's real state back and replaces the current size, here the 800 x 1
  // asked for before.
  s.Report(1920, 1080, true, {{640, 480, 60}, {1920, 1080, 60}});
  EXPECT_EQ(s.width(), 1920);
  EXPECT_EQ(s.resolutions().size(), 2u);
  // What the window reports before it has taken a request does not change the request.
  s.SetResolution(640, 480, false);
  s.Report(1920, 1080, true, {});
  ASSERT_TRUE(s.TakeRequest(r, full));
  EXPECT_EQ(r, (Resolution{640, 480, 0}));
  // `full` still held true from the first request, so false proves that the second one wrote it.
  EXPECT_FALSE(full);
  EXPECT_EQ(s.resolutions().size(), 2u);  // an empty list keeps the last one
}

TEST(SdlKeysTest, KeysAndButtonsMapToTheGamesCodes) {
  // SDL's code for a letter key is its lowercase character, so 'A' is no key and maps to None, as
  // does a key without a counterpart.
  struct Case {
    int32_t sdl;
    KeyCode key;
  } keys[] = {
      {SDLK_a, KeyCode::A},
      {SDLK_z, KeyCode::Z},
      {SDLK_0, KeyCode::Alpha0},
      {SDLK_9, KeyCode::Alpha9},
      {SDLK_ESCAPE, KeyCode::Escape},
      {SDLK_RETURN, KeyCode::Return},
      {SDLK_SPACE, KeyCode::Space},
      {SDLK_BACKSPACE, KeyCode::Backspace},
      {SDLK_TAB, KeyCode::Tab},
      {SDLK_DELETE, KeyCode::Delete},
      {SDLK_LSHIFT, KeyCode::LeftShift},
      {SDLK_RCTRL, KeyCode::RightControl},
      {SDLK_LALT, KeyCode::LeftAlt},
      {SDLK_UP, KeyCode::UpArrow},
      {SDLK_LEFT, KeyCode::LeftArrow},
      {SDLK_F1, KeyCode::F1},
      {SDLK_F12, KeyCode::F12},
      {SDLK_KP_0, KeyCode::Keypad0},
      {SDLK_KP_ENTER, KeyCode::KeypadEnter},
      {SDLK_PAGEDOWN, KeyCode::PageDown},
      {SDLK_LGUI, KeyCode::LeftWindows},
      {SDLK_MODE, KeyCode::AltGr},
      {'A', KeyCode::None},
      {SDLK_VOLUMEUP, KeyCode::None},
      {0, KeyCode::None},
  };
  for (const auto& c : keys) EXPECT_EQ(KeyCodeFromSdl(c.sdl), c.key) << c.sdl;
  EXPECT_EQ(MouseButtonFromSdl(SDL_BUTTON_LEFT), 0);
  // SDL counts left 1, middle 2, right 3, while the game puts right before middle, so the two swap
  // places and subtracting one would not do. The side buttons 4 and 5 become 3 and 4.
  EXPECT_EQ(MouseButtonFromSdl(SDL_BUTTON_RIGHT), 1);
  EXPECT_EQ(MouseButtonFromSdl(SDL_BUTTON_MIDDLE), 2);
  EXPECT_EQ(MouseButtonFromSdl(SDL_BUTTON_X1), 3);
  EXPECT_EQ(MouseButtonFromSdl(SDL_BUTTON_X2), 4);
  // A button beyond the known five gives -1, which callers must not use as an index.
  EXPECT_EQ(MouseButtonFromSdl(9), -1);
}

}  // namespace
}  // namespace hollow

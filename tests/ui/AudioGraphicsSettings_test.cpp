// The sound switches and sliders, the quality buttons and the detailed graphics
// options: what they put in force and what a second start on the same data folder
// finds again.

#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/AudioMixer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/World.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"
#include "platform/ui/Image.h"
#include "ui/AudioManager.h"
#include "ui/PauseMenu.h"
#include "ui/QualitySettingsMenu.h"
#include "ui/Settings.h"
#include "ui/UiFixture.h"

namespace hollow {
namespace {

// Reads a mixer parameter by its name. The start value of 1 lies above every level these tests
// expect, so a read that fails cannot pass for a real one.
float Db(World& world, std::string_view name) {
  float dB = 1;
  EXPECT_TRUE(AudioMixer::Of(world).GetFloat(name, dB)) << name;
  return dB;
}

// Every World of one test opens the same preferences, so two Worlds made one after the other stand
// for two starts of the game. Tests that restart keep the first World in a block of its own, which
// ends it before the second one reads what was stored.
class SettingsTest : public ::testing::Test {
 protected:
  std::unique_ptr<World> NewWorld() {
    return std::make_unique<World>(WorldOptions{"settings", "", dir.prefs()});
  }

  // The menu's settings screen: three toggles (on in the scene), six quality buttons
  // and a first tab whose click is counted.
  Settings* SettingsScreen(World& world) {
    // This scope ends with the method, so tests that go on to work the controls open one of their
    // own.
    World::Scope scope(&world);
    Object* o = world.CreateObject("Settings");
    auto* s = o->AddComponent<Settings>();
    for (Ref<Toggle>* t : {&s->master, &s->music, &s->sfx}) {
      *t = world.CreateObject("Toggle", o->transform())->AddComponent<Toggle>();
      (*t)->isOn = true;
    }
    // The listeners are joined after isOn was set, so building the screen calls no handler and
    // stores nothing. They hold the bare pointer, which is good only while the component lives.
    s->master->onValueChanged.AddListener([s] { s->SetMasterVal(); });
    s->music->onValueChanged.AddListener([s] { s->SetMusicVal(); });
    s->sfx->onValueChanged.AddListener([s] { s->SetSfxVal(); });
    // A button's index is its quality level; the tests below rely on that when they look at
    // buttons[3] or buttons[4].
    for (int i = 0; i < QualitySettings::kLevels; ++i)
      s->buttons.emplace_back(
          world.CreateObject("Level", o->transform())->AddComponent<Animator>());
    s->startTopButton = world.CreateObject("Tab", o->transform())->AddComponent<Button>();
    s->startTopButton->onClick.AddListener([this] { ++firstTabClicks; });
    return s;
  }

  // Worlds are locals of the test bodies, so they are gone before this member is destroyed.
  test::TempDir dir;
  int firstTabClicks = 0;
};

TEST_F(SettingsTest, AFirstStartTurnsEverySwitchOnAndStoresIt) {
  auto world = NewWorld();
  Settings* s = SettingsScreen(*world);
  world->Step(0.02f);
  // The fallback of -1 tells a missing key from a stored 0 or 1.
  for (std::string_view key : {Settings::kMaster, Settings::kMusic, Settings::kSfx})
    EXPECT_EQ(world->prefs().GetInt(key, -1), 1) << key;
  EXPECT_TRUE(s->master->isOn && s->music->isOn && s->sfx->isOn);
  EXPECT_EQ(Db(*world, "MASTERVOL"), 0);
  EXPECT_EQ(firstTabClicks, 1);
  // The current level's button is marked.
  EXPECT_TRUE(s->buttons[3]->GetBool("open"));
  EXPECT_FALSE(s->buttons[0]->GetBool("open"));
}

TEST_F(SettingsTest, TheChosenLevelsButtonShowsInItsOwnColour) {
  auto world = NewWorld();
  World::Scope scope(world.get());
  Settings* s = SettingsScreen(*world);
  const Color own{0.07f, 0.06f, 0.06f, 0.8f};
  std::vector<Image*> pictures;
  // The pictures get their colour before the first Step, so the screen finds them in place when it
  // starts and has a colour to give back when the mark moves on.
  for (const Ref<Animator>& b : s->buttons) {
    pictures.push_back(b->object()->AddComponent<Image>());
    pictures.back()->color = own;
  }
  world->Step(0.02f);
  // Lists the buttons that wear the mark's colour and checks on the way that the others are in
  // their own. A list rather than one index also catches two marked at once, or none.
  auto coloured = [&] {
    std::vector<int> out;
    for (size_t i = 0; i < pictures.size(); ++i)
      if (pictures[i]->color == s->openColor)
        out.push_back(static_cast<int>(i));
      else
        EXPECT_EQ(pictures[i]->color, own) << i;
    return out;
  };
  EXPECT_EQ(coloured(), std::vector<int>{3});  // the level in force at the start
  // No Step follows: a level chosen on this screen must move the mark within the call itself.
  s->SetGrap(0);
  EXPECT_EQ(coloured(), std::vector<int>{0});
  s->SetGrap(5);
  EXPECT_EQ(coloured(), std::vector<int>{5});
  // A level picked in the options' preset list moves the mark at the next frame.
  QualitySettings::Of(*world).SetQualityLevel(2);
  world->Step(0.02f);
  EXPECT_EQ(coloured(), std::vector<int>{2});
  EXPECT_TRUE(s->buttons[2]->GetBool("open"));
}

TEST_F(SettingsTest, SwitchesDriveTheMixerAndAreFoundAgainOnTheNextStart) {
  {
    auto world = NewWorld();
    Settings* s = SettingsScreen(*world);
    world->Step(0.02f);
    World::Scope scope(world.get());
    // SetIsOn runs the listeners, so this goes through SetMusicVal as a player's tap would;
    // writing isOn directly, as the fixture does, is only setup.
    s->music->SetIsOn(false);
    EXPECT_EQ(Db(*world, "MUSİCVOL"), -80);
    // The bottom level counts as full silence: the plain formula would give 10^(-80/20) = 0.0001,
    // not the exact 0 expected here.
    EXPECT_EQ(AudioMixer::Of(*world).GroupGain(MixerGroup::Music), 0);
    EXPECT_GT(AudioMixer::Of(*world).GroupGain(MixerGroup::SFX), 0.99f);
    s->master->SetIsOn(false);
    // The effects' own switch is still on; their gain falls to 0 because the master level applies
    // to their group too.
    EXPECT_EQ(AudioMixer::Of(*world).GroupGain(MixerGroup::SFX), 0);
    // Turned back on so that music is the only switch stored as off for the second start.
    s->master->SetIsOn(true);
  }
  auto world = NewWorld();
  Settings* s = SettingsScreen(*world);  // the scene has every toggle on
  world->Step(0.02f);
  EXPECT_FALSE(s->music->isOn);
  EXPECT_TRUE(s->master->isOn);
  EXPECT_EQ(world->prefs().GetInt(Settings::kMusic, -1), 0);
  // The mixer follows the stored switch even though the toggle's event did not fire.
  EXPECT_EQ(Db(*world, "MUSİCVOL"), -80);
  EXPECT_EQ(Db(*world, "MASTERVOL"), 0);
}

TEST_F(SettingsTest, EachSliderPositionIsItsLevelInDecibels) {
  auto world = NewWorld();
  World::Scope scope(world.get());
  auto* manager = world->CreateObject("Audio")->AddComponent<AudioManager>();
  manager->musicSlider = world->CreateObject("Music")->AddComponent<Slider>();
  manager->sfxSlider = world->CreateObject("Sfx")->AddComponent<Slider>();
  // With this range a position p stands for -80 + 80 * p decibels, so 0.25 gives -60. The scale is
  // even in decibels, not in loudness.
  for (Slider* s : {manager->musicSlider.get(), manager->sfxSlider.get()}) {
    s->minValue = -80;
    s->maxValue = 0;
  }
  // The event hands over a generic Value; one that does not convert to a number leaves the volume
  // alone.
  manager->musicSlider->onValueChanged.AddListener([manager](const Value& v) {
    float f = 0;
    if (v.toFloat(f)) manager->SetMusicVolume(f);
  });
  world->Step(0.02f);
  const struct {
    float position;
    float dB;
  } cases[] = {{0, -80}, {0.25f, -60}, {0.5f, -40}, {0.75f, -20}, {1, 0}};
  for (const auto& c : cases) {
    manager->musicSlider->SetNormalizedValue(c.position);
    EXPECT_FLOAT_EQ(Db(*world, "musicVolume"), c.dB) << c.position;
  }
  manager->musicSlider->SetNormalizedValue(0);
  EXPECT_EQ(AudioMixer::Of(*world).GroupGain(MixerGroup::Music), 0);  // the left end is silence
  manager->musicSlider->SetNormalizedValue(0.75f);
  // Position 0.75 is -20 dB, and 10^(-20/20) = 0.1.
  EXPECT_NEAR(AudioMixer::Of(*world).GroupGain(MixerGroup::Music), 0.1f, 1e-4);
  // Set directly, since the effects slider has no listener in this test.
  manager->SetSfxVolume(-12.5f);
  EXPECT_FALSE(world->prefs().HasKey("musicVolume"));  // kept when the screen closes
  // Closing the screen must write both volumes at once, without a further frame. The fallback of 1
  // in the reads below is no possible volume, so a missing key would show.
  manager->object()->SetActive(false);
  EXPECT_FLOAT_EQ(world->prefs().GetFloat("musicVolume", 1), -20);
  EXPECT_FLOAT_EQ(world->prefs().GetFloat("sfxVolume", 1), -12.5f);
}

TEST_F(SettingsTest, TheVolumesComeBackInASecondWorld) {
  {
    auto world = NewWorld();
    World::Scope scope(world.get());
    // No sliders are attached here: the manager has to take and keep a volume without them.
    auto* manager = world->CreateObject("Audio")->AddComponent<AudioManager>();
    world->Step(0.02f);
    manager->SetMusicVolume(-30);
  }  // the World's end disables the screen
  auto world = NewWorld();
  World::Scope scope(world.get());
  Object* screen = world->CreateObject("Audio");
  // Inactive while it is put together, so the manager is first enabled with its slider and the
  // slider's range already in place.
  screen->SetActive(false);
  auto* manager = screen->AddComponent<AudioManager>();
  manager->musicSlider = world->CreateObject("Music")->AddComponent<Slider>();
  manager->musicSlider->minValue = -80;
  manager->musicSlider->maxValue = 0;
  screen->SetActive(true);
  world->Step(0.02f);
  EXPECT_FLOAT_EQ(Db(*world, "musicVolume"), -30);
  // The slider has to follow the stored volume as well as the mixer, or the screen would show a
  // level that is not the one heard.
  EXPECT_FLOAT_EQ(manager->musicSlider->value, -30);
}

TEST_F(SettingsTest, AVolumeIsOnDiskOnceTheSliderRestsWithTheScreenStillOpen) {
  auto world = NewWorld();
  World::Scope scope(world.get());
  auto* manager = world->CreateObject("Audio")->AddComponent<AudioManager>();
  world->Step(0.02f);
  // What a crash now would leave: the file as another reader sees it.
  auto onDisk = [&](const char* key) {
    Log log;
    return Prefs::Open(dir.prefs(), log).GetFloat(key, 1);
  };
  manager->SetMusicVolume(-30);
  manager->SetSfxVolume(-12);
  world->Step(0.1f);
  EXPECT_EQ(onDisk("musicVolume"), 1) << "a drag writes nothing yet";
  manager->SetMusicVolume(-25);  // still moving: the wait starts again
  // These two frames bring the time since the first change to 0.3 s, but only 0.2 s since the last
  // one. Still nothing may be written, so the wait has to count from the latest change.
  for (int i = 0; i < 2; ++i) world->Step(0.1f);
  EXPECT_EQ(onDisk("musicVolume"), 1);
  // Now 0.4 s have passed since the last change. The test thus pins the wait between 0.2 and 0.4 s
  // without naming its exact length.
  for (int i = 0; i < 2; ++i) world->Step(0.1f);
  EXPECT_FLOAT_EQ(onDisk("musicVolume"), -25);
  // The effects volume was not touched by the second move, yet it is written along with the music.
  EXPECT_FLOAT_EQ(onDisk("sfxVolume"), -12);
  EXPECT_TRUE(manager->object()->activeSelf());
}

TEST_F(SettingsTest, ThePauseScreenFlipsMusicAndEffectsWithTheirPictures) {
  auto world = NewWorld();
  World::Scope scope(world.get());
  // Stored before the screen starts, while the music key is left missing, so one start covers both
  // a found and an absent switch.
  world->prefs().SetInt(Settings::kSfx, 0);
  auto* pause = world->CreateObject("Pause")->AddComponent<PauseMenu>();
  pause->musicImage = world->CreateObject("Music")->AddComponent<Image>();
  pause->sfxImage = world->CreateObject("Sfx")->AddComponent<Image>();
  pause->musicOn = "music_on";
  pause->musicOff = "music_off";
  pause->sfxOn = "sfx_on";
  pause->sfxOff = "sfx_off";
  world->Step(0.02f);
  EXPECT_EQ(pause->musicImage->sprite, "music_on");
  EXPECT_EQ(pause->sfxImage->sprite, "sfx_off");
  EXPECT_EQ(world->prefs().GetInt(Settings::kMusic, -1), 1);  // written when missing
  EXPECT_EQ(Db(*world, "SFXVOL"), 0);                         // the start leaves the mixer

  // Each call flips the stored switch, here from 1 to 0, and the mixer and the picture follow in
  // the same call.
  pause->SetMusicVal();
  EXPECT_EQ(Db(*world, "MUSİCVOL"), -80);
  EXPECT_EQ(world->prefs().GetInt(Settings::kMusic, -1), 0);
  EXPECT_EQ(pause->musicImage->sprite, "music_off");
  pause->SetSfxVal();
  // The mixer already stood at 0 before this call, so it is the stored 1 and the new picture that
  // prove the flip.
  EXPECT_EQ(Db(*world, "SFXVOL"), 0);
  EXPECT_EQ(world->prefs().GetInt(Settings::kSfx, -1), 1);
  EXPECT_EQ(pause->sfxImage->sprite, "sfx_on");
}

// The detailed options screen with all its controls.
QualitySettingsMenu* OptionsScreen(World& world) {
  World::Scope scope(&world);
  Object* o = world.CreateObject("Options");
  // Kept inactive until every control is attached: activating the object fills the lists and reads
  // the stored options, which needs the controls to be there.
  o->SetActive(false);
  auto* m = o->AddComponent<QualitySettingsMenu>();
  for (Ref<Dropdown>* d : {&m->resolutions, &m->qualityPreset, &m->antiAliasing, &m->shadowQuality,
                           &m->shadowRes, &m->textureRes, &m->anisotropic})
    *d = world.CreateObject("Dropdown", o->transform())->AddComponent<Dropdown>();
  m->applyButton = world.CreateObject("Apply", o->transform())->AddComponent<Button>();
  m->revertButton = world.CreateObject("Revert", o->transform())->AddComponent<Button>();
  m->fullscreenToggle = world.CreateObject("Full", o->transform())->AddComponent<Toggle>();
  m->vSyncToggle = world.CreateObject("Sync", o->transform())->AddComponent<Toggle>();
  o->SetActive(true);  // created
  return m;
}

TEST_F(SettingsTest, TheOptionsScreenListsItsChoicesWithTheCurrentOnesShown) {
  auto world = NewWorld();
  World::Scope scope(world.get());
  // Must come before OptionsScreen, as the resolution list is built from this report when the
  // screen is activated; no frame runs in this test to fill it later.
  Screen::Of(*world).Report(1280, 720, false, {{800, 600, 60}, {1280, 720, 60}, {1920, 1080, 60}});
  QualitySettingsMenu* m = OptionsScreen(*world);
  EXPECT_EQ(m->resolutions->options,
            (std::vector<std::string>{"800 x 600", "1280 x 720", "1920 x 1080"}));
  EXPECT_EQ(m->resolutions->value, 1);
  EXPECT_EQ(m->qualityPreset->options.size(), 6u);
  EXPECT_EQ(m->qualityPreset->value, 3);
  EXPECT_EQ(m->antiAliasing->options,
            (std::vector<std::string>{"Off", "2x Multi Sampling", "4x Multi Sampling",
                                      "8x Multi Sampling"}));
  EXPECT_EQ(m->textureRes->options,
            (std::vector<std::string>{"VeryHigh", "High", "Medium", "Low"}));
  EXPECT_EQ(m->anisotropic->options, (std::vector<std::string>{"Off", "2x", "4x", "8x", "16x"}));
  // Past "Off", index i in this list means 2^i samples, so index 4 is 16.
  EXPECT_EQ(m->anisotropic->value, 4);  // no stored value: 16
  EXPECT_EQ(QualitySettings::Of(*world).anisotropicFiltering(), 16);
  EXPECT_EQ(m->shadowRes->options[m->shadowRes->value], "Medium");
  // A name or number outside the known ones gives the text "Error" rather than a failure.
  EXPECT_EQ(QualitySettingsMenu::PresetName("Ultra"), "Error");
  EXPECT_EQ(QualitySettingsMenu::TextureName(7), "Error");

  // A preset picked in its list is put in force with its own values.
  m->qualityPreset->SetValue(0);
  const QualitySettings& q = QualitySettings::Of(*world);
  EXPECT_EQ(q.GetQualityLevel(), 0);
  EXPECT_EQ(q.shadows(), ShadowQuality::Disable);
  // The texture limit and the list's index are the same number: 3 is the last entry, "Low". The
  // other lists follow the preset at once, with no Step between.
  EXPECT_EQ(q.masterTextureLimit(), 3);
  EXPECT_EQ(m->textureRes->value, 3);
  EXPECT_EQ(m->anisotropic->value, 0);
  EXPECT_EQ(q.anisotropicFiltering(), 0);
}

TEST_F(SettingsTest, AGraphicsLevelAndItsOptionsAreStoredAndRestoredInASecondWorld) {
  {
    auto world = NewWorld();
    World::Scope scope(world.get());
    Settings* s = SettingsScreen(*world);
    world->Step(0.02f);
    s->SetGrap(4);
    EXPECT_TRUE(s->buttons[4]->GetBool("open"));
    EXPECT_FALSE(s->buttons[3]->GetBool("open"));
    QualitySettingsMenu* m = OptionsScreen(*world);
    // The screen is made after the level was changed and must open on the level in force, not on
    // the starting one.
    EXPECT_EQ(m->qualityPreset->value, 4);
    // The player changes options on top of the level and applies them.
    m->shadowQuality->SetValue(1);  // HardOnly
    m->shadowRes->SetValue(0);      // Low
    m->textureRes->SetValue(2);
    m->antiAliasing->SetValue(3);  // 8x
    m->anisotropic->SetValue(1);   // 2x
    m->vSyncToggle->SetIsOn(false);
    // Apply is what stores the options. Each is kept in its own form: shadows by name, textures by
    // list index, and smoothing by its count, so index 3 of the antiAliasing list is stored as 8
    // and index 1 of the anisotropic list as 2.
    m->applyButton->Click();
    EXPECT_EQ(QualitySettings::Of(*world).shadows(), ShadowQuality::HardOnly);
    EXPECT_EQ(world->prefs().GetString("shadowQuality"), "HardOnly");
    EXPECT_EQ(world->prefs().GetString("shadowRes"), "Low");
    EXPECT_EQ(world->prefs().GetInt("texRes", -1), 2);
    EXPECT_EQ(world->prefs().GetInt("aliasing", -1), 8);
    EXPECT_EQ(world->prefs().GetInt("aniso", -1), 2);
    EXPECT_EQ(world->prefs().GetInt("vSync", -1), 0);
  }
  auto world = NewWorld();
  World::Scope scope(world.get());
  // The reverse order of the first World: the options are restored here, and the settings screen
  // starts afterwards. That start must not put the level in force afresh, or level 4's own values,
  // such as ShadowQuality::All, would replace the stored ones.
  QualitySettingsMenu* m = OptionsScreen(*world);
  Settings* s = SettingsScreen(*world);
  world->Step(0.02f);  // the settings screen starts after the options were read
  // A reference to the live settings, so the checks after the revert below read the new values
  // through it.
  const QualitySettings& q = QualitySettings::Of(*world);
  EXPECT_EQ(q.GetQualityLevel(), 4);
  EXPECT_TRUE(s->buttons[4]->GetBool("open"));
  EXPECT_EQ(q.shadows(), ShadowQuality::HardOnly);
  EXPECT_EQ(q.shadowResolution(), ShadowResolution::Low);
  EXPECT_EQ(q.masterTextureLimit(), 2);
  EXPECT_EQ(q.antiAliasing(), 8);
  EXPECT_EQ(q.anisotropicFiltering(), 2);
  EXPECT_EQ(q.vSyncCount(), 0);
  EXPECT_FALSE(m->vSyncToggle->isOn);
  EXPECT_EQ(m->shadowQuality->value, 1);

  // Revert shows the level's own values again.
  m->revertButton->Click();
  EXPECT_EQ(q.shadows(), ShadowQuality::All);
  EXPECT_EQ(q.shadowResolution(), ShadowResolution::High);
  EXPECT_EQ(q.vSyncCount(), 1);
  EXPECT_TRUE(m->vSyncToggle->isOn);
  // Index 3 is 8x, the level's own value, in place of the 2x that was applied before.
  EXPECT_EQ(m->anisotropic->value, 3);
}

TEST_F(SettingsTest, AQualityButtonShowsItsLevelsValuesInTheOptionsAndApplyKeepsThem) {
  auto world = NewWorld();
  World::Scope scope(world.get());
  QualitySettingsMenu* m = OptionsScreen(*world);
  Settings* s = SettingsScreen(*world);
  world->Step(0.02f);
  s->SetGrap(0);
  // The options screen takes over a level chosen elsewhere at the next frame, so the Step has to
  // come before its lists are read.
  world->Step(0.02f);
  const QualitySettings& q = QualitySettings::Of(*world);
  EXPECT_EQ(m->qualityPreset->value, 0);
  EXPECT_EQ(m->shadowQuality->options[m->shadowQuality->value], "Disable");
  EXPECT_EQ(m->shadowRes->options[m->shadowRes->value], "Low");
  EXPECT_EQ(m->textureRes->value, 3);
  EXPECT_EQ(m->anisotropic->value, 0);
  // Apply puts in force whatever the controls show. Had they kept the previous level's values,
  // this click would bring those back on top of level 0.
  m->applyButton->Click();
  EXPECT_EQ(q.GetQualityLevel(), 0);
  EXPECT_EQ(q.shadows(), ShadowQuality::Disable);
  EXPECT_EQ(q.masterTextureLimit(), 3);
  EXPECT_EQ(q.anisotropicFiltering(), 0);
  EXPECT_EQ(world->prefs().GetString("shadowQuality"), "Disable");
}

TEST_F(SettingsTest, ALevelChosenAfterApplyIsTheOneFoundAtTheNextStart) {
  {
    auto world = NewWorld();
    World::Scope scope(world.get());
    QualitySettingsMenu* m = OptionsScreen(*world);
    Settings* s = SettingsScreen(*world);
    world->Step(0.02f);
    m->textureRes->SetValue(1);  // options on top of "Good", applied
    m->applyButton->Click();
    EXPECT_EQ(world->prefs().GetInt("texRes", -1), 1);
    // Choosing a level must also drop the options applied before it. If the stored texRes of 1
    // outlived this call, the next start would lay it over level 0, whose own value is 3.
    s->SetGrap(0);  // then another level, by its button
    world->Step(0.02f);
  }
  auto world = NewWorld();
  World::Scope scope(world.get());
  // Options first, then settings, the order in which a leftover stored option would be read back
  // before the level's button is marked.
  QualitySettingsMenu* m = OptionsScreen(*world);
  SettingsScreen(*world);
  world->Step(0.02f);
  const QualitySettings& q = QualitySettings::Of(*world);
  EXPECT_EQ(q.GetQualityLevel(), 0);
  EXPECT_EQ(q.masterTextureLimit(), 3);
  EXPECT_EQ(q.shadows(), ShadowQuality::Disable);
  EXPECT_EQ(q.anisotropicFiltering(), 0);
  EXPECT_EQ(m->textureRes->value, 3);
  EXPECT_EQ(m->qualityPreset->value, 0);
}

TEST_F(SettingsTest, AWindowOfAnUnlistedSizeKeepsItsSizeOnApply) {
  auto world = NewWorld();
  World::Scope scope(world.get());
  Screen::Of(*world).Report(1000, 700, false, {{800, 600, 60}, {1920, 1080, 60}});
  QualitySettingsMenu* m = OptionsScreen(*world);
  // Two reported sizes plus the window's own, which is added because the report does not list it.
  ASSERT_EQ(m->resolutions->options.size(), 3u);
  EXPECT_EQ(m->resolutions->options[m->resolutions->value], "1000 x 700");
  // Nothing was picked, so Apply asks for the entry shown. Without the added one it would have to
  // ask for a listed size and the window would jump.
  m->applyButton->Click();
  EXPECT_EQ(Screen::Of(*world).width(), 1000);
  EXPECT_EQ(Screen::Of(*world).height(), 700);
  // Index 2 is 1920 x 1080, so the window's own size is not simply put at the end of the list.
  m->resolutions->SetValue(2);
  m->fullscreenToggle->SetIsOn(true);
  m->applyButton->Click();
  EXPECT_EQ(Screen::Of(*world).width(), 1920);
  EXPECT_TRUE(Screen::Of(*world).fullScreen());
}

TEST_F(SettingsTest, AStoredShadowNameOutsideItsListLeavesTheValueInForce) {
  auto world = NewWorld();
  World::Scope scope(world.get());
  // Stored before the screen is made, since the stored options are read as it is activated.
  world->prefs().SetString("shadowQuality", "Soft");
  OptionsScreen(*world);
  // No level was picked, so All is the value in force from the start; the unknown name changes
  // nothing and is reported in the log with its key.
  EXPECT_EQ(QualitySettings::Of(*world).shadows(), ShadowQuality::All);
  EXPECT_TRUE(world->log().Contains("\"shadowQuality\" is \"Soft\""));
}

}  // namespace
}  // namespace hollow

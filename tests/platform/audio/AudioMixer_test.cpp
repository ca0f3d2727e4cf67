#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AudioFixture.h"
#include "platform/audio/AudioMixer.h"
#include "platform/engine/Log.h"

namespace hollow::test {
namespace {

constexpr float kHalfDb = -6.0206f;  // 20 log10(0.5)

// The last three fields are the expected gains of the groups, with Master's share already included
// in the other two.
struct ParameterCase {
  const char* name;
  float set;
  float stored;  // what GetFloat gives back
  float master, music, sfx;
};

TEST(AudioMixer, EachExposedParameterDrivesItsGroup) {
  // Gain is 10^(dB/20): -20 gives 0.1 and +6.0206 gives 2. The last two rows are clamped: -120 is
  // stored as -80, and 35 as 20, a gain of 10.
  const ParameterCase cases[] = {
      {"MASTERVOL", kHalfDb, kHalfDb, 0.5f, 0.5f, 0.5f},
      {"MASTERVOL", -80, -80, 0, 0, 0},
      {"musicVolume", -20, -20, 1, 0.1f, 1},
      {"MUSİCVOL", -80, -80, 1, 0, 1},
      {"sfxVolume", -kHalfDb, -kHalfDb, 1, 1, 2},
      {"SFXVOL", -80, -80, 1, 1, 0},
      {"musicVolume", -120, -80, 1, 0, 1},
      {"sfxVolume", 35, 20, 1, 1, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.set));
    Log log;
    AudioMixer mixer(log);
    ASSERT_TRUE(mixer.SetFloat(c.name, c.set));
    // A value outside the clamped range, so a GetFloat that wrote nothing would show.
    float got = 1234;
    ASSERT_TRUE(mixer.GetFloat(c.name, got));
    EXPECT_NEAR(got, c.stored, 1e-4f);
    EXPECT_NEAR(mixer.GroupGain(MixerGroup::Master), c.master, 1e-4f);
    EXPECT_NEAR(mixer.GroupGain(MixerGroup::Music), c.music, 1e-4f);
    EXPECT_NEAR(mixer.GroupGain(MixerGroup::SFX), c.sfx, 1e-3f);
    EXPECT_TRUE(log.entries().empty());
  }
}

TEST(AudioMixer, UnknownNamesAreRefusedAndNamed) {
  // Near misses of the real names: the dotless I, another case, a group's name.
  for (const char* name : {"MUSICVOL", "musicvolume", "SFXVol", "Master", "MASTER", ""}) {
    SCOPED_TRACE(name);
    Log log;
    AudioMixer mixer(log);
    EXPECT_FALSE(mixer.SetFloat(name, -80));
    EXPECT_TRUE(log.Contains("\"" + std::string(name) + "\""));
    // A refused read must leave the caller's variable as it was.
    float out = 7;
    EXPECT_FALSE(mixer.GetFloat(name, out));
    EXPECT_EQ(out, 7);
    EXPECT_FALSE(mixer.ClearFloat(name));
    // All real parameters must still be at 0 dB, so a near miss did not land on one of them.
    for (std::string_view known : AudioMixer::ParameterNames()) {
      ASSERT_TRUE(mixer.GetFloat(known, out));
      EXPECT_EQ(out, 0) << known;
    }
  }
}

TEST(AudioMixer, TheMusicSwitchIsSpelledWithADottedCapitalI) {
  Log log;
  AudioMixer mixer(log);
  // Spelled in bytes so that the check does not depend on this file's encoding. The pieces are
  // joined at run time because a hex escape takes in every hex digit after it, and the C of CVOL
  // is one.
  const std::string dotted = std::string("MUS") + "\xC4\xB0" + "CVOL";  // U+0130 in UTF-8
  EXPECT_TRUE(mixer.SetFloat(dotted, -80));
  EXPECT_EQ(mixer.GroupGain(MixerGroup::Music), 0);
  EXPECT_FALSE(mixer.SetFloat("MUSICVOL", -80));
}

TEST(AudioMixer, ParametersOnOneGroupAddUpAndAnOffSwitchWins) {
  Log log;
  AudioMixer mixer(log);
  mixer.SetFloat("musicVolume", -6);
  mixer.SetFloat("MUSİCVOL", -14);
  // Decibels add where gains multiply: -6 and -14 make -20, a gain of 0.1.
  EXPECT_NEAR(mixer.GroupDb(MixerGroup::Music), -20, 1e-4f);
  EXPECT_NEAR(mixer.GroupGain(MixerGroup::Music), 0.1f, 1e-5f);

  // A raised slider does not bring back music that its switch turned off.
  mixer.SetFloat("musicVolume", 20);
  // A plain sum would give -60 dB, a gain of 0.001. The exact 0 below needs a parameter at -80 to
  // silence its group whatever the others say.
  mixer.SetFloat("MUSİCVOL", -80);
  EXPECT_EQ(mixer.GroupGain(MixerGroup::Music), 0);

  // Silence above silences below.
  mixer.SetFloat("sfxVolume", 20);
  mixer.SetFloat("MASTERVOL", -80);
  EXPECT_EQ(mixer.GroupGain(MixerGroup::SFX), 0);
  // Clearing puts a parameter back to 0 dB, so the 20 dB set on SFX is heard again as a gain of
  // 10.
  mixer.ClearFloat("MASTERVOL");
  EXPECT_NEAR(mixer.GroupGain(MixerGroup::SFX), 10, 1e-3f);
}

TEST(AudioMixer, ClearAndBadValuesLeaveAKnownLevel) {
  Log log;
  AudioMixer mixer(log);
  ASSERT_TRUE(mixer.SetFloat("sfxVolume", -10));
  // Values that are not finite are refused, not clamped, and the earlier -10 stays in force.
  EXPECT_FALSE(mixer.SetFloat("sfxVolume", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(mixer.SetFloat("sfxVolume", std::numeric_limits<float>::infinity()));
  EXPECT_TRUE(log.Contains("sfxVolume"));
  float out = 0;
  mixer.GetFloat("sfxVolume", out);
  EXPECT_EQ(out, -10);
  EXPECT_TRUE(mixer.ClearFloat("sfxVolume"));
  mixer.GetFloat("sfxVolume", out);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(mixer.GroupGain(MixerGroup::SFX), 1);
}

TEST(AudioMixer, DecibelsToGain) {
  const struct {
    float dB, gain;
  } cases[] = {{0, 1},   {kHalfDb, 0.5f},      {-20, 0.1f}, {-40, 0.01f},
               {20, 10}, {-79.9f, 1.0116e-4f}, {-80, 0},    {-200, 0}};
  // The tolerance is relative to the gain, so it shrinks to nothing at 0: -80 and below must give
  // exactly 0, while -79.9 still gives about 0.0001.
  for (const auto& c : cases)
    EXPECT_NEAR(AudioMixer::DbToGain(c.dB), c.gain, c.gain * 1e-3f) << c.dB;
}

TEST(AudioMixer, GroupNames) {
  for (MixerGroup g : {MixerGroup::Master, MixerGroup::Music, MixerGroup::SFX})
    EXPECT_EQ(AudioMixer::FindGroup(AudioMixer::GroupName(g)), g);
  // Group names are case-sensitive, unlike a lookup that would fold "sfx" into "SFX".
  EXPECT_FALSE(AudioMixer::FindGroup("sfx"));
  EXPECT_FALSE(AudioMixer::Parent(MixerGroup::Master));
  EXPECT_EQ(AudioMixer::Parent(MixerGroup::Music), MixerGroup::Master);
  EXPECT_EQ(AudioMixer::Parent(MixerGroup::SFX), MixerGroup::Master);
}

using AudioMixerRouting = AudioFixture;

TEST_F(AudioMixerRouting, SourcesAreScaledByTheirGroup) {
  AudioSource* music = Source("Music", "level");
  music->output = "Music";
  AudioSource* effect = Source("Effect", "level");
  effect->output = "SFX";
  AudioSource* plain = Source("Plain", "level");
  plain->output = "Master";
  AudioMixer& mixer = AudioMixer::Of(world);
  mixer.SetFloat("MUSİCVOL", -80);
  mixer.SetFloat("sfxVolume", kHalfDb);
  mixer.SetFloat("MASTERVOL", kHalfDb);
  // GainOf answers without anything playing. The effect gets 0.5 from its own group times 0.5 from
  // Master, and the plain source only Master's 0.5.
  EXPECT_EQ(audio.GainOf(*music), 0);
  EXPECT_NEAR(audio.GainOf(*effect), 0.25f, 1e-4f);
  EXPECT_NEAR(audio.GainOf(*plain), 0.5f, 1e-4f);

  effect->Play();
  Run(kFrame);
  EXPECT_NEAR(device->peak(), kLevel * 0.25f, 1e-4f);
  mixer.SetFloat("SFXVOL", -80);
  // peak() describes the latest block, so it is the second one that must be all zeros. Only 0.06 s
  // of the 0.5 s clip have passed by then, so the voice has not ended by itself.
  Run(2 * kFrame);  // the first block glides down
  EXPECT_EQ(device->peak(), 0);
  EXPECT_TRUE(effect->isPlaying());  // silenced, not stopped
}

}  // namespace
}  // namespace hollow::test

/*
 * Tests the ready-made synthesised clips and the library that hands out both those and clips
 * registered at run time. The helpers reduce a clip to one number each (peak, RMS level, mean
 * frequency), so a sound can be held to broad ranges instead of to stored samples. Tests that need
 * a library build a Log first and pass it in, so taken names and logged refusals never carry over
 * from one test to another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/audio/AudioClips.h"
#include "platform/audio/ClipSynth.h"
#include "platform/engine/Log.h"

namespace hollow::test {
namespace {

float Peak(const AudioClip& c) {
  float most = 0;
  for (float s : c.samples()) most = std::max(most, std::abs(s));
  return most;
}

// Averages over the samples of all channels together. An empty clip gives 0/0, a NaN, which fails
// the caller's EXPECT_GT instead of slipping through.
float Rms(const AudioClip& c) {
  double sum = 0;
  for (float s : c.samples()) sum += double(s) * s;
  return float(std::sqrt(sum / double(c.samples().size())));
}

// Energy-weighted mean frequency of the left channel (from the slope against the
// level): a rough measure of how dark or bright a sound is.
float MeanFrequency(const AudioClip& c) {
  // Neighbouring samples of a sine differ by about 2 * pi * f / rate times its level, so the root
  // of slope over level gives f back. A ratio of 0.1 between the two roots means about rate / 63.
  // Silence gives NaN, which fails both range checks.
  double level = 0, slope = 0;
  for (int64_t f = 1; f < c.frames(); ++f) {
    double a = c.Sample(f, 0), b = c.Sample(f - 1, 0);
    level += a * a;
    slope += (a - b) * (a - b);
  }
  return float(AudioClip::kSampleRate / (2 * 3.14159265) * std::sqrt(slope / level));
}

TEST(GeneratedClips, AreTheNamedSet) {
  std::vector<std::string_view> names(ClipSynth::Names().begin(), ClipSynth::Names().end());
  std::vector<std::string_view> expected = {"footstep", "breath",    "growl",     "door_creak",
                                            "engine",   "explosion", "jumpscare", "sting",
                                            "click",    "hover"};
  // Comparing vectors also pins the order of the names.
  EXPECT_EQ(names, expected);
  EXPECT_FALSE(ClipSynth::Make("scream"));
}

TEST(GeneratedClips, AreAudibleBoundedAndTheSameEveryTime) {
  Log log;
  AudioClips library(log);
  for (std::string_view name : ClipSynth::Names()) {
    SCOPED_TRACE(std::string(name));
    const AudioClip* clip = library.Find(name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), name);
    EXPECT_EQ(clip->Problem(), "");
    // A NaN sample fails here too, since any comparison with it is false. ASSERT stops at the
    // first bad sample instead of reporting thousands.
    for (float s : clip->samples()) ASSERT_TRUE(std::abs(s) <= 1) << s;
    EXPECT_GT(Peak(*clip), 0.2f);
    EXPECT_GT(Rms(*clip), 0.02f);

    std::optional<AudioClip> again = ClipSynth::Make(name);
    ASSERT_TRUE(again);
    // Exact equality, lengths included: any noise in a clip has to come out the same on each call
    // to Make.
    EXPECT_TRUE(std::equal(clip->samples().begin(), clip->samples().end(), again->samples().begin(),
                           again->samples().end()));
    EXPECT_EQ(library.Find(name), clip);  // made once, kept
  }
  EXPECT_TRUE(log.entries().empty());
}

TEST(GeneratedClips, HaveTheirShape) {
  const struct {
    const char* name;
    int channels;
    float minLength, maxLength;  // s
    float minHz, maxHz;          // mean frequency
  } cases[] = {
      {"footstep", 1, 0.1f, 0.4f, 300, 1500},  {"breath", 1, 1.0f, 3.0f, 1000, 5000},
      {"growl", 1, 0.8f, 2.5f, 100, 700},      {"door_creak", 1, 0.5f, 2.0f, 800, 3000},
      {"engine", 1, 0.5f, 2.0f, 50, 250},      {"explosion", 2, 1.5f, 4.0f, 300, 2500},
      {"jumpscare", 2, 0.8f, 2.5f, 600, 3000}, {"sting", 2, 0.5f, 1.2f, 300, 3000},
      {"click", 1, 0.005f, 0.1f, 1500, 6000},  {"hover", 1, 0.03f, 0.2f, 800, 1500},
  };
  Log log;
  AudioClips library(log);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AudioClip* clip = library.Find(c.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_GE(clip->length(), c.minLength);
    EXPECT_LE(clip->length(), c.maxLength);
    float hz = MeanFrequency(*clip);
    EXPECT_GE(hz, c.minHz);
    EXPECT_LE(hz, c.maxHz);
  }
}

TEST(GeneratedClips, LoopsJoinWithoutAClick) {
  Log log;
  AudioClips library(log);
  for (const char* name : {"engine", "breath"}) {
    SCOPED_TRACE(name);
    const AudioClip& clip = *library.Find(name);
    float largestStep = 0;
    for (int64_t f = 1; f < clip.frames(); ++f)
      largestStep = std::max(largestStep, std::abs(clip.Sample(f, 0) - clip.Sample(f - 1, 0)));
    // The step a loop makes from its last frame back to its first. If the largest step inside the
    // clip is 0.05 and it ends on 0.30, it must start between 0.25 and 0.35.
    float seam = std::abs(clip.Sample(0, 0) - clip.Sample(clip.frames() - 1, 0));
    EXPECT_LE(seam, largestStep);
  }
}

TEST(GeneratedClips, StereoSidesDiffer) {
  Log log;
  AudioClips library(log);
  for (const char* name : {"explosion", "jumpscare", "sting"}) {
    const AudioClip& clip = *library.Find(name);
    double difference = 0;
    for (int64_t f = 0; f < clip.frames(); ++f)
      difference += std::abs(clip.Sample(f, 0) - clip.Sample(f, 1));
    // A mean per frame, so long and short clips meet the same bar; two identical channels would
    // give 0.
    EXPECT_GT(difference / double(clip.frames()), 0.01) << name;
  }
}

TEST(AudioClipLibrary, RegistersClipsMadeAtRunTime) {
  Log log;
  AudioClips library(log);
  EXPECT_FALSE(library.Has("beep"));
  EXPECT_EQ(library.Find("beep"), nullptr);
  // Samples are interleaved: four of them in two channels make two frames, and Sample(1, 1) is the
  // fourth value.
  ASSERT_TRUE(library.Register(AudioClip("beep", 2, {0.1f, -0.1f, 0.2f, -0.2f})));
  const AudioClip* beep = library.Find("beep");
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->frames(), 2);
  EXPECT_EQ(beep->Sample(1, 1), -0.2f);
  EXPECT_EQ(beep->Sample(2, 0), 0);  // past the end

  // Names are taken for good, stock ones included, so that a voice's clip never changes.
  EXPECT_FALSE(library.Register(AudioClip("beep", 1, {0.9f})));
  // Nothing has asked this library for "footstep" yet, so the refusal can't depend on an earlier
  // Find.
  EXPECT_FALSE(library.Register(AudioClip("footstep", 1, {0.9f})));
  EXPECT_EQ(log.Count("already exists"), 2u);
  EXPECT_EQ(library.Find("beep"), beep);
  EXPECT_EQ(beep->Sample(0, 0), 0.1f);
  // The refused clip had a single frame, so more than one shows that the stock clip is still in
  // place.
  EXPECT_GT(library.Find("footstep")->frames(), 1);
}

TEST(AudioClipLibrary, RefusesUnusableClipsSayingWhy) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each clip breaks one rule only. The 12 samples of "surround" divide evenly by 6, leaving the
  // channel count as its sole fault, while the 3 of "ragged" leave half a stereo frame.
  const struct {
    AudioClip clip;
    const char* says;
  } cases[] = {
      {AudioClip("", 1, {0.1f}), "no name"},
      {AudioClip("surround", 6, std::vector<float>(12, 0.1f)), "\"surround\" has 6 channels"},
      {AudioClip("empty", 1, {}), "\"empty\" has no samples"},
      {AudioClip("ragged", 2, {0.1f, 0.2f, 0.3f}), "\"ragged\" has 3 samples"},
      {AudioClip("broken", 1, {0.1f, nan}),
       "\"broken\" has a sample that is not a number at index 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // A new log for each case, so the count of one entry covers this refusal alone.
    Log log;
    AudioClips library(log);
    EXPECT_FALSE(library.Register(c.clip));
    EXPECT_EQ(log.entries().size(), 1u);
    EXPECT_TRUE(log.Contains(c.says));
    EXPECT_FALSE(library.Has(c.clip.name()));
  }
}

}  // namespace
}  // namespace hollow::test

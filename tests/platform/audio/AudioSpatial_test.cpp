/*
 * Checks how loud a sound is in each ear, given its distance, its direction and the mix between 2D
 * and 3D. Tests place a listener and a source, read the computed gain straight from the audio
 * system, then run a frame and compare what the device received. Gain depends on the current
 * positions and on which listener is active, so it may change without the source being touched.
 */
#include <gtest/gtest.h>

#include "AudioFixture.h"

namespace hollow::test {
namespace {

using AudioSpatial = AudioFixture;

TEST_F(AudioSpatial, ThreeDSoundFallsOffLinearlyAndTwoDIgnoresDistance) {
  Listener("Ear", Vec3(0));
  // Placed sources fall off from 2 to 12. At 7 the gain is (12 - 7) / 10 = 0.5, at 9.5 it is 0.25.
  // Blend mixes that with the 2D gain of 1: at 7 with blend 0.5, 0.5 * 0.5 + 0.5 * 1 = 0.75.
  const struct {
    float distance, blend, gain;
  } cases[] = {
      {1, 1, 1},                     // inside the minimum distance
      {2, 1, 1},                     // at the minimum
      {7, 1, 0.5f},                  // half way
      {9.5f, 1, 0.25f}, {12, 1, 0},  // at the maximum
      {40, 1, 0},                    // beyond
      {7, 0, 1},                     // 2D: distance does not count
      {40, 0, 1},       {7, 0.5f, 0.75f}, {12, 0.5f, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("distance " + std::to_string(c.distance) + ", blend " + std::to_string(c.blend));
    // The device's list of plays grows from case to case; clearing it lets each case expect
    // exactly one entry.
    device->ClearPlays();
    AudioSource* s = Placed(c.distance, c.blend);
    s->Play();
    EXPECT_NEAR(audio.GainOf(*s), c.gain, 1e-5f);
    Run(kFrame);
    ASSERT_EQ(device->plays().size(), 1u);
    EXPECT_NEAR(device->plays()[0].gain, c.gain, 1e-5f);
    // Straight ahead both ears hear the same.
    EXPECT_NEAR(device->peak(0), kLevel * c.gain, 1e-4f);
    EXPECT_NEAR(device->peak(1), kLevel * c.gain, 1e-4f);
    world.Destroy(s->object());
    Run(kFrame);
  }
}

TEST_F(AudioSpatial, DistanceIsMeasuredFromTheListenerAsItMoves) {
  AudioListener* ear = Listener("Ear", Vec3(0));
  AudioSource* s = Placed(7);
  s->loop = true;
  s->Play();
  EXPECT_NEAR(audio.GainOf(*s), 0.5f, 1e-5f);
  // The source is at 7, so the distance drops to 2, the minimum, and the gain is full with no
  // frame run.
  ear->transform()->setPosition(Vec3(0, 0, 5));
  EXPECT_NEAR(audio.GainOf(*s), 1, 1e-5f);
  Run(2 * kFrame);
  EXPECT_NEAR(device->peak(), kLevel, 1e-4f);
  s->transform()->setPosition(Vec3(0, 0, 50));
  Run(2 * kFrame);  // glides down over the first block
  EXPECT_EQ(device->peak(), 0);
  // Out of earshot is not finished: the voice goes on at gain 0, so it can be heard again on
  // coming closer.
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSpatial, ThreeDSoundIsPannedByWhereTheListenerFaces) {
  // A sound fully to one side keeps 0.2 of its level in the far ear and all of it in the near one.
  // Half 3D halves the loss: 1 - 0.5 * 0.8 = 0.6. Turning the listener by 180 degrees swaps the
  // ears, and by 90 puts a source on the right straight ahead.
  const struct {
    const char* what;
    Vec3 source;
    float listenerYaw;  // degrees
    float blend;
    float left, right;  // peak of each side
  } cases[] = {
      {"ahead", Vec3(0, 0, 5), 0, 1, kLevel, kLevel},
      {"to the right", Vec3(5, 0, 0), 0, 1, kLevel * 0.2f, kLevel},
      {"to the left", Vec3(-5, 0, 0), 0, 1, kLevel, kLevel * 0.2f},
      {"to the right of a listener turned round", Vec3(5, 0, 0), 180, 1, kLevel, kLevel * 0.2f},
      {"ahead of a listener turned right", Vec3(5, 0, 0), 90, 1, kLevel, kLevel},
      {"half 3D to the right", Vec3(5, 0, 0), 0, 0.5f, kLevel * 0.6f, kLevel},
      {"2D to the right", Vec3(5, 0, 0), 0, 0, kLevel, kLevel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AudioListener* ear = Listener("Ear", Vec3(0), Vec3(0, c.listenerYaw, 0));
    AudioSource* s = Source("Voice", "level", c.source);
    s->spatialBlend = c.blend;
    s->minDistance = 10;  // no falloff: only the pan shows
    s->Play();
    Run(kFrame);
    EXPECT_NEAR(device->peak(0), c.left, 1e-4f);
    EXPECT_NEAR(device->peak(1), c.right, 1e-4f);
    world.Destroy(s->object());
    // Each case makes its own listener, and the old one must go so that its yaw cannot affect a
    // later case.
    world.Destroy(ear->object());
    Run(kFrame);
  }
}

TEST_F(AudioSpatial, StereoClipsKeepTheirSides) {
  AudioSource* s = Source("Radio", "split");
  s->Play();
  Run(kFrame);
  // The clip is louder on the left than on the right. Mixing it down to one channel would make the
  // two peaks equal.
  EXPECT_NEAR(device->peak(0), 0.5f, 1e-5f);
  EXPECT_NEAR(device->peak(1), 0.25f, 1e-5f);
}

TEST_F(AudioSpatial, TheListenerEnabledLastIsTheEar) {
  AudioSource* s = Placed(7);
  // No listener: the ear is at the origin.
  EXPECT_EQ(audio.activeListener(), nullptr);
  EXPECT_NEAR(audio.GainOf(*s), 0.5f, 1e-5f);

  // The source is at 7, so it is 1 away from this listener, inside the minimum distance, and 93
  // away from the far one, beyond the maximum.
  AudioListener* near = Listener("Near", Vec3(0, 0, 6));
  AudioListener* far = Listener("Far", Vec3(0, 0, 100));
  EXPECT_EQ(audio.activeListener(), far);
  EXPECT_EQ(audio.GainOf(*s), 0);

  far->setEnabled(false);
  EXPECT_EQ(audio.activeListener(), near);
  EXPECT_NEAR(audio.GainOf(*s), 1, 1e-5f);

  // Enabling again puts a listener last in order, so it takes over from one that stayed enabled
  // throughout.
  far->setEnabled(true);
  EXPECT_EQ(audio.activeListener(), far);
  // Destroys the listener component, not its object. The hand-over is checked after a frame has
  // run.
  world.Destroy(far);
  Run(kFrame);
  EXPECT_EQ(audio.activeListener(), near);
}

TEST_F(AudioSpatial, ClipsPlayedAtAPointAreThreeDAndShortLived) {
  Listener("Ear", Vec3(0));
  // -6.0206 dB is a factor of 10^(-6.0206 / 20) = 0.5.
  AudioMixer::Of(world).SetFloat("sfxVolume", -6.0206f);
  ASSERT_TRUE(audio.PlayClipAtPoint("level", Vec3(0, 0, 250.5f), 0.8f));
  Run(kFrame);
  ASSERT_EQ(device->plays().size(), 1u);
  EXPECT_EQ(device->plays()[0].clip, "level");
  EXPECT_EQ(device->plays()[0].source, "");
  // Volume 0.8, times 0.5 for distance, times 0.5 from the mixer, gives 0.2. The distance factor
  // fits a falloff from 1 to 500: (500 - 250.5) / 499 = 0.5.
  EXPECT_NEAR(device->plays()[0].gain, 0.8f * 0.5f * 0.5f, 1e-4f);
  // Together with the frame already run this exceeds the clip's length, so the voice must have
  // ended by itself.
  Run(kLevelLength);
  EXPECT_EQ(audio.voiceCount(), 0u);

  EXPECT_FALSE(audio.PlayClipAtPoint("thud", Vec3(0)));
  EXPECT_TRUE(world.log().Contains("PlayClipAtPoint: no audio clip \"thud\""));

  // Such a sound belongs to the scene it was played in.
  audio.PlayClipAtPoint("level", Vec3(0, 0, 3));
  // The voice is gone at once, with no frame in between.
  audio.OnSceneUnloading();
  EXPECT_EQ(audio.voiceCount(), 0u);
}

}  // namespace
}  // namespace hollow::test

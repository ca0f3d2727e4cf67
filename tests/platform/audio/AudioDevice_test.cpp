/*
 * Checks the null audio device through its play records and measured blocks, and the SDL device
 * under a driver chosen by an environment variable. The fixture supplies a World whose null device
 * can be read, and clips of known level. A test sets up sources, plays them, steps the world with
 * Run and then reads the device. A play is recorded when its voice is first processed, not when
 * Play is called, so a Run has to come between.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "AudioFixture.h"
#include "platform/audio/SdlAudioDevice.h"

namespace hollow::test {
namespace {

using NullDevice = AudioFixture;

TEST_F(NullDevice, RecordsWhatPlayedWithItsGain) {
  AudioSource* door = Source("Door", "door_creak");
  door->volume = 0.5f;
  AudioSource* monster = Source("Monster", "growl");
  // -6.0206 dB halves the gain. The door gives 0.5 volume times 0.5, the one-shot growl 0.5 scale
  // times 0.5, both 0.25; the unscaled footstep stays at 0.5.
  AudioMixer::Of(world).SetFloat("sfxVolume", -6.0206f);
  // A second of silence first gives the records a known start time of 1.0.
  Run(1);
  door->Play();
  monster->PlayOneShot("growl", 0.5f);
  Run(kFrame);
  monster->PlayOneShot("footstep");

  Run(kFrame);
  ASSERT_EQ(device->plays().size(), 3u);
  const AudioPlayRecord& a = device->plays()[0];
  EXPECT_EQ(a.clip, "door_creak");
  EXPECT_EQ(a.source, "Door");
  EXPECT_NEAR(a.time, 1.0, 1e-4);
  EXPECT_NEAR(a.gain, 0.25f, 1e-4f);
  const AudioPlayRecord& b = device->plays()[1];
  EXPECT_EQ(b.clip, "growl");
  EXPECT_EQ(b.source, "Monster");
  EXPECT_NEAR(b.gain, 0.25f, 1e-4f);
  const AudioPlayRecord& c = device->plays()[2];
  EXPECT_EQ(c.clip, "footstep");
  EXPECT_NEAR(c.time, 1.0 + kFrame, 1e-4);
  EXPECT_NEAR(c.gain, 0.5f, 1e-4f);
  EXPECT_EQ(device->playCount(), 3u);

  // Stopped before it was ever mixed: it never played.
  door->Play();
  door->Stop();
  Run(kFrame);
  EXPECT_EQ(device->playCount(), 3u);
}

TEST_F(NullDevice, OneThatDoesNotMixStillRecordsAndEndsVoicesOnTime) {
  auto quiet = std::make_unique<NullAudioDevice>(false);
  NullAudioDevice* q = quiet.get();
  audio.SetDevice(std::move(quiet));
  AudioSource* s = Source("Speaker", "level");
  s->Play();
  // 0.44 s is 22 frames, inside the 0.5 s clip; five more pass its end. The voice's clock must run
  // although no samples are produced.
  Run(0.44f);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.44f, 1e-3f);
  Run(0.1f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(audio.voiceCount(), 0u);
  ASSERT_EQ(q->plays().size(), 1u);
  EXPECT_EQ(q->plays()[0].clip, "level");
  EXPECT_EQ(q->framesSubmitted(), 0);
}

TEST_F(NullDevice, MeasuresTheMixedLevel) {
  Run(kFrame);
  EXPECT_EQ(device->peak(), 0);
  // A block is submitted even when nothing plays, with as many frames as the step lasts.
  EXPECT_EQ(device->framesSubmitted(), int64_t(kFrame * AudioClip::kSampleRate + 0.5f));

  // "level" holds 0.5 throughout, so sources simply add: two reach 1, and three would reach 1.5
  // but are held at 1. For a constant signal the RMS equals the peak.
  const struct {
    int sources;
    float volume;
    float peak;
  } cases[] = {{1, 1, 0.5f}, {1, 0.5f, 0.25f}, {2, 1, 1}, {3, 1, 1}};  // the mix is clipped at 1
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sources) + " at " + std::to_string(c.volume));
    std::vector<AudioSource*> sources;
    for (int i = 0; i < c.sources; ++i) {
      sources.push_back(Source("S" + std::to_string(i), "level"));
      sources.back()->volume = c.volume;
      sources.back()->Play();
    }
    Run(kFrame);
    EXPECT_NEAR(device->peak(), c.peak, 1e-5f);
    EXPECT_NEAR(device->rms(), c.peak, 1e-5f);
    for (float s : device->lastBlock()) ASSERT_LE(std::abs(s), 1.0f);
    // The clip outlasts a single frame, so the sources are removed and a frame is run before the
    // next case is measured.
    for (AudioSource* s : sources) world.Destroy(s->object());
    Run(kFrame);
  }
}

TEST_F(NullDevice, KeepsABoundedRecord) {
  AudioSource* s = Source("Drum", "click");
  // Past the limit the list stops growing while the count goes on.
  for (size_t i = 0; i < NullAudioDevice::kMaxRecords + 5; ++i) s->PlayOneShot("click");
  Run(kFrame);
  EXPECT_EQ(device->plays().size(), NullAudioDevice::kMaxRecords);
  EXPECT_EQ(device->playCount(), NullAudioDevice::kMaxRecords + 5);
}

// Sets an environment variable for a block and puts it back after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string because setenv may invalidate what getenv returned. An empty optional
    // means the variable was not set, which differs from set but empty.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Kept as a pointer, so the name must outlive the object; a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(NullDevice, SdlWithoutADriverFallsBackToSilence) {
  // Set before the device is opened, since SDL reads this variable when its audio starts up.
  ScopedEnv driver("SDL_AUDIODRIVER", "none");
  EXPECT_FALSE(audio.OpenSdlDevice());
  ASSERT_EQ(world.log().entries().size(), 1u);
  EXPECT_TRUE(world.log().Contains("audio: no audio driver"));
  EXPECT_EQ(&audio.device(), device);

  AudioSource* s = Source("Speaker", "level");
  s->Play();
  Run(kFrame);
  EXPECT_EQ(device->plays().size(), 1u);
  EXPECT_NEAR(device->peak(), kLevel, 1e-5f);
}

TEST_F(NullDevice, SdlOnTheDummyDriverKeepsItsQueueBounded) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  // Counted beforehand so that the later checks see only what opening and playing add.
  size_t logged = world.log().entries().size();
  if (!audio.OpenSdlDevice()) {
    // A build of SDL without the dummy driver: it must still fail soft.
    EXPECT_EQ(world.log().entries().size(), logged + 1);
    EXPECT_EQ(&audio.device(), device);
    return;
  }
  EXPECT_STREQ(audio.device().name(), "sdl");
  // The cast rests on OpenSdlDevice having succeeded; the other outcome returned above.
  auto& sdl = static_cast<SdlAudioDevice&>(audio.device());
  AudioSource* s = Source("Speaker", "engine");
  s->loop = true;
  s->Play();
  // Steps run from 1 ms to a 3 s stall, and even the stall must not queue more than the limit. The
  // source loops so that it is still playing afterwards.
  for (float frame : {0.001f, 0.02f, 0.5f, 3.0f, 0.02f}) {
    world.Step(frame);
    EXPECT_LE(sdl.queuedFrames(), SdlAudioDevice::kMaxAheadFrames);
  }
  EXPECT_TRUE(s->isPlaying());
  // One second of stereo takes two floats a frame. It is submitted on top of what is already
  // queued, and the limit must still hold.
  std::vector<float> second(2 * AudioClip::kSampleRate, 0.1f);
  sdl.Submit(second);
  EXPECT_LE(sdl.queuedFrames(), SdlAudioDevice::kMaxAheadFrames);
  EXPECT_EQ(world.log().entries().size(), logged);
}

}  // namespace
}  // namespace hollow::test

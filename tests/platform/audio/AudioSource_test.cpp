/*
 * Plays clips through audio sources and checks how long they sound, where playback stands, and
 * what pause, stop, deactivation and bad settings do. The fixture supplies the shared world, audio
 * system and output device. A test sets fields on a source, starts it, then advances time with Run
 * before reading the device's peak or plays. Playback state and voice counts belong to the audio
 * system, so after Play, Pause or Stop some checks read them without running a frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AudioFixture.h"
#include "platform/engine/SceneParser.h"

namespace hollow::test {
namespace {

using AudioSourceLife = AudioFixture;

TEST_F(AudioSourceLife, VoicesLastAsLongAsTheirClipAtTheirPitch) {
  // The times bracket the end of a 0.5 s clip. At pitch 2 it lasts 0.5 / 2 = 0.25 s, between 0.2
  // and 0.3; at pitch 0.5 it lasts 1 s, between 0.96 and 1.06. The loop is checked at 2.3 s, after
  // more than four passes.
  const struct {
    const char* what;
    bool loop;
    bool oneShot;
    float pitch;
    float soundingAt;  // s after starting, still sounding
    float silentAt;    // s after starting, finished (0: never)
  } cases[] = {
      {"a plain play ends with its clip", false, false, 1, 0.44f, 0.54f},
      {"a loop goes on", true, false, 1, 2.3f, 0},
      {"a one-shot ends with its clip", false, true, 1, 0.44f, 0.54f},
      {"a one-shot on a looping source still ends", true, true, 1, 0.44f, 0.54f},
      {"twice the pitch, half the time", false, false, 2, 0.2f, 0.3f},
      {"half the pitch, twice the time", false, false, 0.5f, 0.96f, 1.06f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AudioSource* s = Source("Speaker", "level");
    s->loop = c.loop;
    s->pitch = c.pitch;
    if (c.oneShot)
      s->PlayOneShot("level");
    else
      s->Play();
    Run(c.soundingAt);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_GT(device->peak(), 0);
    if (c.silentAt > 0) {
      // Run advances from the present moment, so only the difference between the two times is left
      // to run.
      Run(c.silentAt - c.soundingAt);
      EXPECT_FALSE(s->isPlaying());
      EXPECT_EQ(audio.voiceCount(), 0u);
      // The voice is already gone here. One further frame is run so that the peak is read from a
      // frame that begins with no voice.
      Run(kFrame);
      EXPECT_EQ(device->peak(), 0);
    }
    // The looping case is still sounding at this point; without this its voice would carry over
    // into the next case and its voice count.
    world.Destroy(s->object());
    Run(kFrame);
  }
}

TEST_F(AudioSourceLife, TimeFollowsRealTimeAndWrapsOnALoop) {
  AudioSource* s = Source("Speaker", "level");
  s->loop = true;
  s->Play();
  world.time().timeScale = 0;  // a paused game still sounds
  Run(0.3f);
  EXPECT_NEAR(s->time(), 0.3f, 1e-3f);
  // 0.3 + 0.4 = 0.7 s played, which wraps past the 0.5 s clip to 0.2.
  Run(0.4f);
  EXPECT_NEAR(s->time(), 0.2f, 1e-3f);
  // One long frame: what it could not mix is skipped, not delayed.
  world.Step(30.1f);
  EXPECT_TRUE(s->isPlaying());
  // The total is now 0.7 + 30.1 = 30.8 s, which leaves 0.3 in a 0.5 s loop. The position must stay
  // in step with the clock even though one step spanned some sixty passes.
  EXPECT_NEAR(s->time(), std::fmod(30.8f, kLevelLength), 2e-3f);
  s->setTime(0.05f);
  Run(kFrame);
  EXPECT_NEAR(s->time(), 0.07f, 1e-3f);
}

TEST_F(AudioSourceLife, PlayStartsOverButResumesAPause) {
  AudioSource* s = Source("Speaker", "level");
  s->loop = true;
  s->Play();
  // A one-shot gets a voice of its own beside the main one, hence the count of two.
  s->PlayOneShot("split");
  Run(0.2f);
  EXPECT_EQ(audio.voiceCount(), 2u);

  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  Run(0.2f);
  // The position is still that of the moment of pausing, though another 0.2 s has gone by. The
  // silence below shows that the one-shot is held as well.
  EXPECT_NEAR(s->time(), 0.2f, 1e-3f);
  EXPECT_EQ(device->peak(), 0);

  s->Play();  // carries on from the pause
  EXPECT_TRUE(s->isPlaying());
  Run(0.1f);
  EXPECT_NEAR(s->time(), 0.3f, 1e-3f);

  s->Play();  // starts over, the one main voice replaced
  Run(0.1f);
  EXPECT_NEAR(s->time(), 0.1f, 1e-3f);
  // The one-shot outlives both the pause and the restart; had the restart added a main voice
  // instead of replacing it, there would be three.
  EXPECT_EQ(audio.voiceCount(), 2u);

  // Unlike Pause, Stop drops the main voice and the one-shot at once, before a frame runs, and
  // puts the position back to 0.
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(audio.voiceCount(), 0u);
  EXPECT_EQ(s->time(), 0);
  Run(2 * kFrame);
  EXPECT_EQ(device->peak(), 0);
}

TEST_F(AudioSourceLife, SourcesThatStopBeingActiveFallSilent) {
  AudioSource* hidden = Source("Hidden", "level");
  AudioSource* disabled = Source("Disabled", "level");
  AudioSource* gone = Source("Gone", "level");
  for (AudioSource* s : {hidden, disabled, gone}) {
    s->loop = true;
    s->Play();
  }
  Run(kFrame);
  EXPECT_EQ(audio.voiceCount(), 3u);
  // Three ways to stop being active: through the object, through the component, and by
  // destruction. The voices are counted after the next frame.
  hidden->object()->SetActive(false);
  disabled->setEnabled(false);
  world.Destroy(gone->object());
  Run(kFrame);
  // Only the two surviving sources are asked; gone points to a component whose object was
  // destroyed. Its voice is covered by the count.
  EXPECT_FALSE(hidden->isPlaying());
  EXPECT_FALSE(disabled->isPlaying());
  EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_F(AudioSourceLife, PlayOnAwakeStartsWheneverTheSourceIsEnabled) {
  AudioSource* eager = Source("Eager", "level");
  AudioSource* quiet = Source("Quiet", "level");
  quiet->playOnAwake = false;
  for (AudioSource* s : {eager, quiet}) {
    // Switching the object off and on again enables the source anew, this time with its clip
    // already set.
    s->object()->SetActive(false);
    s->object()->SetActive(true);
  }
  EXPECT_TRUE(eager->isPlaying());
  EXPECT_FALSE(quiet->isPlaying());
  // Added before its clip was set: nothing to play, nothing to complain about.
  EXPECT_TRUE(world.log().entries().empty());
}

TEST_F(AudioSourceLife, BadPlaysAreLoggedOnceAndSkipped) {
  AudioSource* s = Source("Radio", "static");
  s->Play();
  s->Play();
  // Two plays with the same fault leave a single log entry, so a sound triggered every frame does
  // not flood the log.
  EXPECT_EQ(world.log().Count("Radio (AudioSource): Play: no audio clip \"static\""), 1u);
  s->PlayOneShot("hiss");
  EXPECT_TRUE(world.log().Contains("Radio (AudioSource): PlayOneShot: no audio clip \"hiss\""));
  EXPECT_EQ(audio.voiceCount(), 0u);

  s->clip = "level";
  s->setEnabled(false);
  s->Play();
  EXPECT_TRUE(world.log().Contains("Radio (AudioSource): Play on a source that is not active"));
  EXPECT_EQ(audio.voiceCount(), 0u);

  s->setEnabled(true);
  // An unknown group does not block the sound: it falls back to Master, and the warning too comes
  // once for two plays.
  s->output = "Voices";
  s->Play();
  s->Play();
  EXPECT_EQ(world.log().Count("no mixer group \"Voices\"; playing through Master"), 1u);
  AudioMixer::Of(world).SetFloat("SFXVOL", -80);
  EXPECT_EQ(audio.GainOf(*s), 1);
  AudioMixer::Of(world).SetFloat("MASTERVOL", -80);
  // Exactly 0 is expected. By the usual decibel formula -80 would leave a gain of 0.0001, so this
  // level has to count as full silence.
  EXPECT_EQ(audio.GainOf(*s), 0);
}

TEST_F(AudioSourceLife, SceneFilesSetEveryField) {
  const char* text = R"({"objects": [{"name": "Bike", "position": [0, 0, 5], "components": [
      {"type": "AudioSource", "fields": {"clip": "engine", "volume": 0.5, "pitch": 1.5,
       "loop": true, "playOnAwake": true, "spatialBlend": 1, "minDistance": 2,
       "maxDistance": 20, "output": "Music", "mute": true}}]}]})";
  std::string error;
  auto data = SceneParser::Parse(text, "bike.json", error);
  // Stops the test here on a parse failure, because the next line dereferences the result.
  ASSERT_TRUE(data) << error;
  world.Build(*data);
  auto* s = world.Find("Bike")->GetComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->clip, "engine");
  EXPECT_EQ(s->volume, 0.5f);
  EXPECT_EQ(s->pitch, 1.5f);
  EXPECT_TRUE(s->loop);
  EXPECT_EQ(s->spatialBlend, 1);
  EXPECT_EQ(s->minDistance, 2);
  EXPECT_EQ(s->maxDistance, 20);
  EXPECT_EQ(s->output, "Music");
  EXPECT_TRUE(s->mute);
  // Nothing here calls Play: building the scene started the source through its playOnAwake field.
  EXPECT_TRUE(s->isPlaying());
  Run(kFrame);
  // A muted source still plays and reaches the device, with a gain of 0, so muting is not the same
  // as not starting.
  ASSERT_EQ(device->plays().size(), 1u);
  EXPECT_EQ(device->plays()[0].clip, "engine");
  EXPECT_EQ(device->plays()[0].source, "Bike");
  EXPECT_EQ(device->plays()[0].gain, 0);  // muted
  EXPECT_TRUE(world.log().entries().empty());
}

}  // namespace
}  // namespace hollow::test

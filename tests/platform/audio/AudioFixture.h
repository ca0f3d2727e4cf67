#pragma once
// A World with the null device and two plain clips whose output is easy to predict:
// "level" holds 0.5 on every sample for 0.5 s, "split" holds 0.5 left and 0.25 right.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/engine/World.h"

namespace hollow::test {

inline constexpr float kLevel = 0.5f;
inline constexpr float kLevelLength = 0.5f;
inline constexpr float kFrame = 0.02f;

class AudioFixture : public ::testing::Test {
 protected:
  AudioFixture() : audio(AudioSystem::Of(world)) {
    auto null = std::make_unique<NullAudioDevice>();
    device = null.get();
    audio.SetDevice(std::move(null));
    int frames = int(kLevelLength * AudioClip::kSampleRate);
    audio.clips().Register(AudioClip("level", 1, std::vector<float>(size_t(frames), kLevel)));
    std::vector<float> split;
    for (int i = 0; i < frames; ++i) split.insert(split.end(), {0.5f, 0.25f});
    audio.clips().Register(AudioClip("split", 2, std::move(split)));
  }

  /// A source on a new object at `position`, not playing, with `clip` set.
  AudioSource* Source(const std::string& name, const std::string& clip, Vec3 position = Vec3(0)) {
    Object* o = world.CreateObject(name);
    o->transform()->setPosition(position);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = clip;
    return s;
  }

  /// A 3D source `distance` metres ahead of the origin, falling off from 2 m to 12 m.
  AudioSource* Placed(float distance, float blend = 1) {
    AudioSource* s = Source("Placed", "level", Vec3(0, 0, distance));
    s->spatialBlend = blend;
    s->minDistance = 2;
    s->maxDistance = 12;
    return s;
  }

  AudioListener* Listener(const std::string& name, Vec3 position, Vec3 euler = Vec3(0)) {
    Object* o = world.CreateObject(name);
    o->transform()->setPosition(position);
    o->transform()->setEulerAngles(euler);
    return o->AddComponent<AudioListener>();
  }

  /// Runs `seconds` of real time in game-sized frames.
  void Run(float seconds) {
    int frames = int(seconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) world.Step(kFrame);
  }

  World world;
  AudioSystem& audio;
  NullAudioDevice* device = nullptr;
};

}  // namespace hollow::test

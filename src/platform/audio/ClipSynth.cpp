#include "platform/audio/ClipSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace hollow {
namespace {

constexpr float kRate = float(AudioClip::kSampleRate);
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2 * kPi;

int64_t FramesFor(float seconds) {
  return int64_t(std::lround(seconds * kRate));
}

// Deterministic white noise in -1..1 (xorshift32).
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return float(state_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }

 private:
  uint32_t state_;
};

// State-variable filter; stable for cutoffs well below a sixth of the sample rate.
class Filter {
 public:
  void Tune(float cutoffHz, float damping) {
    f_ = 2 * std::sin(kPi * std::min(cutoffHz, kRate / 7) / kRate);
    q_ = damping;
  }
  void Run(float in) {
    low_ += f_ * band_;
    high_ = in - low_ - q_ * band_;
    band_ += f_ * high_;
  }
  float low() const { return low_; }
  float band() const { return band_; }
  float high() const { return high_; }

 private:
  float f_ = 0.1f, q_ = 1;
  float low_ = 0, band_ = 0, high_ = 0;
};

class Oscillator {
 public:
  /// Advances by one frame at `hz` and returns the phase in 0..1.
  float Step(float hz) {
    phase_ += hz / kRate;
    phase_ -= std::floor(phase_);
    return phase_;
  }
  float Sine(float hz) { return std::sin(kTwoPi * Step(hz)); }
  float Saw(float hz) { return 2 * Step(hz) - 1; }

 private:
  float phase_ = 0;
};

float Decay(float t, float seconds) {
  return std::exp(-t / seconds);
}

// 0 → 1 over `attack`, held, then 1 → 0 over the last `release` of `length`.
float Envelope(float t, float attack, float release, float length) {
  float a = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
  float r = release > 0 ? std::clamp((length - t) / release, 0.0f, 1.0f) : 1.0f;
  return a * r;
}

// A raised sine bump over [start, start + width].
float Bump(float t, float start, float width) {
  if (t < start || t > start + width) return 0;
  float s = std::sin(kPi * (t - start) / width);
  return s * s;
}

// Scales to `peak` so every clip sits at its intended loudness, whatever its recipe.
void Normalise(std::vector<float>& samples, float peak) {
  float most = 0;
  for (float s : samples) most = std::max(most, std::abs(s));
  if (most <= 0) return;
  float k = peak / most;
  for (float& s : samples) s *= k;
}

AudioClip Mono(std::string_view name, std::vector<float> samples, float peak) {
  Normalise(samples, peak);
  return AudioClip(std::string(name), 1, std::move(samples));
}

AudioClip Stereo(std::string_view name, const std::vector<float>& left,
                 const std::vector<float>& right, float peak) {
  std::vector<float> samples(left.size() * 2);
  for (size_t i = 0; i < left.size(); ++i) {
    samples[2 * i] = left[i];
    samples[2 * i + 1] = right[i];
  }
  Normalise(samples, peak);
  return AudioClip(std::string(name), 2, std::move(samples));
}

// A heel thump that drops in pitch, then two scuffs of grit (heel, toe).
AudioClip Footstep() {
  const float length = 0.22f;
  std::vector<float> out(size_t(FramesFor(length)));
  Noise noise(0xF007);
  Filter grit;
  grit.Tune(900, 0.9f);
  Oscillator body;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    float thump = body.Sine(55 + 55 * Decay(t, 0.02f)) * Decay(t, 0.035f);
    grit.Run(noise.Next());
    float scuff =
        Envelope(t, 0.003f, 0, length) * Decay(t, 0.05f) +
        0.6f * (t > 0.045f ? Envelope(t - 0.045f, 0.003f, 0, length) * Decay(t - 0.045f, 0.04f)
                           : 0.0f);
    out[i] = (0.7f * thump + 0.5f * grit.band() * scuff) * Envelope(t, 0.001f, 0.02f, length);
  }
  return Mono("footstep", std::move(out), 0.8f);
}

// One breath: a breathy inhale, a short hold, a lower exhale; silent at both ends so
// it loops.
AudioClip Breath() {
  const float length = 1.8f;
  std::vector<float> out(size_t(FramesFor(length)));
  Noise noise(0xB4EA);
  Filter in, ex;
  in.Tune(1300, 0.5f);
  ex.Tune(700, 0.6f);
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    float n = noise.Next();
    in.Run(n);
    ex.Run(n);
    out[i] = in.band() * Bump(t, 0.05f, 0.75f) + 1.2f * ex.band() * Bump(t, 0.95f, 0.75f);
  }
  return Mono("breath", std::move(out), 0.5f);
}

// Two low detuned saws with a wobbling pitch, roughened at a fast rate, plus a rasp
// of throat noise, all through a dark low-pass.
AudioClip Growl() {
  const float length = 1.6f;
  std::vector<float> out(size_t(FramesFor(length)));
  Noise noise(0x6A0E);
  Filter rasp, dark;
  rasp.Tune(420, 0.7f);
  dark.Tune(900, 0.8f);
  Oscillator a, b;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    float hz = 62 + 6 * std::sin(kTwoPi * 3.1f * t) - 8 * t / length;
    float voice = a.Saw(hz) + 0.7f * b.Saw(hz * 1.503f);
    float rough = 0.6f + 0.4f * std::sin(kTwoPi * 23 * t);
    rasp.Run(noise.Next());
    dark.Run(voice * rough + 2.5f * rasp.band());
    float swell = 0.7f + 0.3f * Bump(t, 0.2f, 0.9f);
    out[i] = dark.low() * swell * Envelope(t, 0.15f, 0.4f, length);
  }
  return Mono("growl", std::move(out), 0.85f);
}

// Stick-slip: a train of clicks whose rate rises and falls, each ringing two wood
// resonances.
AudioClip DoorCreak() {
  const float length = 1.2f;
  std::vector<float> out(size_t(FramesFor(length)));
  Noise noise(0xC3EA);
  Filter low, high;
  low.Tune(650, 0.08f);
  high.Tune(1400, 0.1f);
  float phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    float s = std::sin(kPi * t / length);
    float rate = 40 + 120 * s * s + 15 * std::sin(kTwoPi * 2.3f * t);
    phase += rate / kRate;
    float kick = 0;
    float jitter = noise.Next();
    if (phase >= 1) {
      phase -= 1;
      kick = 0.8f + 0.2f * jitter;
    }
    low.Run(kick);
    high.Run(kick);
    out[i] = (low.band() + 0.6f * high.band()) * Envelope(t, 0.05f, 0.15f, length);
  }
  return Mono("door_creak", std::move(out), 0.7f);
}

// A one-second idle loop: every frequency a whole number of cycles per second, so the
// end meets the start without a seam.
AudioClip Engine() {
  const float length = 1.0f;
  std::vector<float> out(size_t(FramesFor(length)));
  static constexpr std::array<float, 8> kPhase = {0.0f, 0.3f, 0.9f, 0.15f, 0.6f, 0.45f, 0.8f, 0.2f};
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    float sum = 0;
    for (size_t k = 0; k < kPhase.size(); ++k) {
      float harmonic = float(k + 1);
      sum += std::sin(kTwoPi * (48 * harmonic * t + kPhase[k])) / harmonic;
    }
    float firing = 0.75f + 0.25f * std::sin(kTwoPi * 24 * t);
    out[i] = sum * firing;
  }
  return Mono("engine", std::move(out), 0.6f);
}

// A blast of noise whose brightness dies away fast, a falling boom under it and a
// scatter of crackles; each side has its own noise.
AudioClip Explosion() {
  const float length = 2.6f;
  size_t n = size_t(FramesFor(length));
  std::vector<float> left(n), right(n);
  Noise noiseL(0xE1F0), noiseR(0xE1F1), sparks(0xE1F2);
  Filter fl, fr;
  Oscillator boom;
  for (size_t i = 0; i < n; ++i) {
    float t = float(i) / kRate;
    float cutoff = 150 + 4850 * Decay(t, 0.25f);
    fl.Tune(cutoff, 0.9f);
    fr.Tune(cutoff, 0.9f);
    fl.Run(noiseL.Next());
    fr.Run(noiseR.Next());
    float blast = Envelope(t, 0.004f, 0.3f, length) * Decay(t, 0.5f);
    float low = boom.Sine(28 + 42 * Decay(t, 0.3f)) * Decay(t, 0.7f);
    float crackle = 0;
    float chance = sparks.Next();
    if (t < 1.2f && chance > 0.9985f) crackle = 0.8f * (1 - t / 1.2f);
    float common = 0.9f * low * Envelope(t, 0.002f, 0.3f, length);
    left[i] = fl.low() * blast + common + crackle;
    right[i] = fr.low() * blast + common - 0.7f * crackle;
  }
  return Stereo("explosion", left, right, 0.95f);
}

// A stab of clashing tones (seconds and tritones), sagging in pitch and trembling,
// over a hiss of attack.
AudioClip Jumpscare() {
  const float length = 1.4f;
  size_t n = size_t(FramesFor(length));
  std::vector<float> left(n), right(n);
  static constexpr std::array<float, 6> kTones = {220.0f, 233.1f, 311.1f, 466.2f, 659.3f, 698.5f};
  std::array<Oscillator, kTones.size() * 2> osc;
  Noise noise(0x5CA3);
  Filter hiss, toneL, toneR;
  hiss.Tune(3000, 0.7f);
  // Plain saws buzz up to the top of the band; the ear hears a sting, not a rasp.
  toneL.Tune(3500, 0.9f);
  toneR.Tune(3500, 0.9f);
  for (size_t i = 0; i < n; ++i) {
    float t = float(i) / kRate;
    float sag = 1 - 0.03f * t / length;
    float l = 0, r = 0;
    for (size_t k = 0; k < kTones.size(); ++k) {
      float hz = kTones[k] * sag;
      float wl = k % 2 == 0 ? 1.0f : 0.6f;
      float wr = k % 2 == 0 ? 0.6f : 1.0f;
      l += wl * osc[2 * k].Saw(hz * 0.998f);
      r += wr * osc[2 * k + 1].Saw(hz * 1.002f);
    }
    float tremble = 0.8f + 0.2f * std::sin(kTwoPi * 11 * t);
    float env = Envelope(t, 0.005f, 0.25f, length) * (0.35f + 0.65f * Decay(t, 0.45f));
    hiss.Run(noise.Next());
    float hit = 1.5f * hiss.band() * Decay(t, 0.05f);
    toneL.Run(l * tremble);
    toneR.Run(r * tremble);
    left[i] = (toneL.low() + hit) * env;
    right[i] = (toneR.low() + hit) * env;
  }
  return Stereo("jumpscare", left, right, 0.95f);
}

// The jumpscare's hit: a low slam under a burst of noise, then a cluster of screeching
// tones that climbs as it dies; over in under a second, so the face carries the rest.
AudioClip Sting() {
  const float length = 0.9f;
  size_t n = size_t(FramesFor(length));
  std::vector<float> left(n), right(n);
  static constexpr std::array<float, 4> kTones = {1046.5f, 1108.7f, 1480.0f, 1568.0f};
  std::array<Oscillator, kTones.size() * 2> osc;
  Oscillator slam;
  Noise noise(0x571A);
  Filter burst, screechL, screechR;
  burst.Tune(2500, 0.6f);
  screechL.Tune(4000, 0.5f);
  screechR.Tune(4000, 0.5f);
  for (size_t i = 0; i < n; ++i) {
    float t = float(i) / kRate;
    float climb = 1 + 0.25f * t / length;
    float l = 0, r = 0;
    for (size_t k = 0; k < kTones.size(); ++k) {
      float hz = kTones[k] * climb;
      l += osc[2 * k].Saw(hz * 0.996f);
      r += osc[2 * k + 1].Saw(hz * 1.004f);
    }
    float scrape = 0.7f + 0.3f * std::sin(kTwoPi * 17 * t);
    screechL.Run(l * scrape);
    screechR.Run(r * scrape);
    float screech = Envelope(t, 0.01f, 0.3f, length) * (0.3f + 0.7f * Decay(t, 0.3f));
    burst.Run(noise.Next());
    float hit = 2.0f * burst.band() * Decay(t, 0.04f);
    float low = 1.6f * slam.Sine(40 + 80 * Decay(t, 0.03f)) * Decay(t, 0.12f);
    float common = (hit + low) * Envelope(t, 0.001f, 0.05f, length);
    left[i] = 0.5f * screechL.low() * screech + common;
    right[i] = 0.5f * screechR.low() * screech + common;
  }
  return Stereo("sting", left, right, 0.95f);
}

// A bright tick for a pressed button.
AudioClip Click() {
  const float length = 0.035f;
  std::vector<float> out(size_t(FramesFor(length)));
  Noise noise(0xC11C);
  Oscillator tone;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    out[i] = (tone.Sine(2400) * Decay(t, 0.006f) + 0.4f * noise.Next() * Decay(t, 0.002f)) *
             Envelope(t, 0.0005f, 0.005f, length);
  }
  return Mono("click", std::move(out), 0.6f);
}

// A soft rising blip for the pointer entering a control.
AudioClip Hover() {
  const float length = 0.09f;
  std::vector<float> out(size_t(FramesFor(length)));
  Oscillator tone;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = float(i) / kRate;
    out[i] = tone.Sine(900 + 400 * t / length) * Bump(t, 0, length);
  }
  return Mono("hover", std::move(out), 0.35f);
}

struct Recipe {
  std::string_view name;
  AudioClip (*make)();
};

constexpr std::array<Recipe, 10> kRecipes = {{{"footstep", Footstep},
                                              {"breath", Breath},
                                              {"growl", Growl},
                                              {"door_creak", DoorCreak},
                                              {"engine", Engine},
                                              {"explosion", Explosion},
                                              {"jumpscare", Jumpscare},
                                              {"sting", Sting},
                                              {"click", Click},
                                              {"hover", Hover}}};

constexpr std::array<std::string_view, kRecipes.size()> kNames = [] {
  std::array<std::string_view, kRecipes.size()> names{};
  for (size_t i = 0; i < kRecipes.size(); ++i) names[i] = kRecipes[i].name;
  return names;
}();

}  // namespace

std::span<const std::string_view> ClipSynth::Names() {
  return kNames;
}

std::optional<AudioClip> ClipSynth::Make(std::string_view name) {
  for (const Recipe& r : kRecipes)
    if (r.name == name) return r.make();
  return std::nullopt;
}

}  // namespace hollow

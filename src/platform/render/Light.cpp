#include "platform/render/Light.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/render/RenderRegistry.h"

namespace hollow {
namespace {

float Hash(int64_t n, uint32_t seed) {
  auto x = static_cast<uint32_t>(n) * 0x9E3779B1u ^ seed * 0x85EBCA77u;
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// Smooth value noise in 0..1.
float Noise(double t, uint32_t seed) {
  double cell = std::floor(t);
  auto i = static_cast<int64_t>(cell);
  auto f = static_cast<float>(t - cell);
  f = f * f * (3 - 2 * f);
  return Hash(i, seed) + (Hash(i + 1, seed) - Hash(i, seed)) * f;
}

}  // namespace

HOLLOW_TYPE(Light) {
  t.Field("type", &Light::type)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("range", &Light::range)
      .Field("spotAngle", &Light::spotAngle)
      .Field("flicker", &Light::flicker)
      .Field("flickerSpeed", &Light::flickerSpeed)
      .Field("shadows", &Light::shadows);
}

float Light::IntensityAt(double seconds) const {
  float amount = std::clamp(flicker, 0.0f, 1.0f);
  if (amount <= 0) return intensity;
  // Lamps of one scene flicker out of step: the seed is the object's name.
  uint32_t seed = 2166136261u;
  for (char ch : name()) seed = (seed ^ static_cast<uint8_t>(ch)) * 16777619u;
  // Steady most of the time; now and then a dip that stutters on the way.
  double t = seconds * std::max(flickerSpeed, 0.0f);
  float slow = Noise(t, seed);
  float fast = Noise(t * 3.7, seed + 1);
  float dip = std::clamp((slow - 0.55f) / 0.45f, 0.0f, 1.0f);
  dip = std::clamp(dip * dip * (0.6f + 0.8f * fast), 0.0f, 1.0f);
  return intensity * (1 - amount * dip);
}

void Light::OnEnable() {
  RenderRegistry::Of(*world()).Add(this);
}

void Light::OnDisable() {
  RenderRegistry::Of(*world()).Remove(this);
}

}  // namespace hollow

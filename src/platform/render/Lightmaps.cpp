/*
 * Holds the lighting sets of a World and decides which lamps shine under the active one. active_
 * is either -1 or a valid index, because SetActive refuses others and Replace resets it; LightOn
 * relies on that when it indexes sets_ directly.
 */
#include "platform/render/Lightmaps.h"

#include <algorithm>

#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"

namespace hollow {

Lightmaps& Lightmaps::Of(World& world) {
  Lightmaps& maps = world.state<Lightmaps>();
  if (!maps.hooked_) {
    maps.hooked_ = true;
    // Hooked once per World. The listener keeps a reference, so the object must stay at its
    // address while scenes can load.
    world.scenes().AddSceneLoadedListener([&maps](int) { maps.active_ = -1; });
  }
  return maps;
}

Lightmaps::Lightmaps() {
  sets_.push_back({"normal", {0.07f, 0.07f, 0.09f, 1}, Color::White(), {}});
  sets_.push_back({"red", {0.22f, 0.02f, 0.02f, 1}, {1.0f, 0.3f, 0.26f, 1}, {}});
  sets_.push_back({"green", {0.02f, 0.18f, 0.04f, 1}, {0.32f, 1.0f, 0.38f, 1}, {}});
}

int Lightmaps::Add(LightmapSet set) {
  sets_.push_back(std::move(set));
  return count() - 1;
}

void Lightmaps::Replace(std::vector<LightmapSet> sets) {
  sets_ = std::move(sets);
  // The old index could be out of range or point at a different set in the new list.
  active_ = -1;
}

int Lightmaps::IndexOf(std::string_view name) const {
  for (int i = 0; i < count(); ++i)
    if (sets_[static_cast<size_t>(i)].name == name) return i;
  return -1;
}

const LightmapSet* Lightmaps::set(int index) const {
  return index >= 0 && index < count() ? &sets_[static_cast<size_t>(index)] : nullptr;
}

LightmapSet* Lightmaps::set(int index) {
  return index >= 0 && index < count() ? &sets_[static_cast<size_t>(index)] : nullptr;
}

bool Lightmaps::SetActive(int index) {
  if (index != -1 && !set(index)) return false;
  active_ = index;
  return true;
}

bool Lightmaps::SetActive(std::string_view name) {
  int index = IndexOf(name);
  return index >= 0 && SetActive(index);
}

bool Lightmaps::LightOn(std::string_view lightName) const {
  if (active_ < 0) return true;
  auto names = [&](const LightmapSet& s) {
    return std::find(s.lights.begin(), s.lights.end(), lightName) != s.lights.end();
  };
  // A lamp listed only in "red" is dark under "green", while one that no set lists stays lit under
  // both.
  if (names(sets_[static_cast<size_t>(active_)])) return true;
  return std::none_of(sets_.begin(), sets_.end(), names);
}

}  // namespace hollow

#pragma once
// Small pieces the economy tests share: objects built inactive so their fields are
// set before they wake, and frames of the game.

#include <fstream>
#include <iterator>
#include <string>

#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace hollow::test {

/// An inactive object; activate it once its components are set.
inline Object* Inactive(World& world, const std::string& name, Object* parent = nullptr) {
  Object* o = world.CreateObject(name, parent ? parent->transform() : nullptr);
  o->SetActive(false);
  return o;
}

/// An inactive panel, as a scene keeps its hidden ones.
inline Object* Panel(World& world, const std::string& name) {
  return Inactive(world, name);
}

inline Text* Label(World& world, const std::string& name) {
  return world.CreateObject(name)->AddComponent<Text>();
}

inline void Frames(World& world, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) world.Step(1.0f / 60);
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace hollow::test

#pragma once
// The baked lighting of one World as whole sets that replace each other at once:
// "normal", "red" and "green" by default. A set carries the ambient light, a tint
// over the whole picture and the lamps that belong to it. A lamp named by some set
// shines only while a set naming it is active; lamps no set names are not touched.
// Until a set is activated the scene keeps its own lighting; each scene load
// returns to that.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Color.h"

namespace hollow {

class World;

struct LightmapSet {
  std::string name;
  Color ambient{0.07f, 0.07f, 0.09f, 1};
  Color tint = Color::White();      // multiplies the lit picture
  std::vector<std::string> lights;  // names of the lamp objects lit by this set
};

class Lightmaps {
 public:
  /// The sets of `world`, made with the three default sets on first use.
  static Lightmaps& Of(World& world);

  Lightmaps();

  /// Adds a set and returns its index.
  int Add(LightmapSet set);
  /// Replaces every set; the scene's own lighting becomes active.
  void Replace(std::vector<LightmapSet> sets);
  /// Index of the set with this name; -1 when none has it.
  int IndexOf(std::string_view name) const;
  int count() const { return static_cast<int>(sets_.size()); }
  /// Set `index` (0..count()-1), or nullptr.
  const LightmapSet* set(int index) const;
  LightmapSet* set(int index);

  /// Makes set `index` the active one, or with -1 the scene's own lighting. False (and
  /// nothing changes) for an index that names no set.
  bool SetActive(int index);
  /// The set of that name; false (and nothing changes) when there is none.
  bool SetActive(std::string_view name);
  /// -1 while the scene's own lighting is in use.
  int activeIndex() const { return active_; }
  const LightmapSet* active() const { return set(active_); }

  /// Whether the lamp object called `lightName` shines under the active set.
  bool LightOn(std::string_view lightName) const;

 private:
  std::vector<LightmapSet> sets_;
  int active_ = -1;
  bool hooked_ = false;
};

}  // namespace hollow

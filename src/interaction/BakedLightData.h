#pragma once
// Switches the scene between three complete sets of baked lighting (normal, red and
// green) at once. Each set is built before the first frame from two lists that go
// index for index: entry i pairs a direction light map (the lamp, or group of
// lamps, that the set lights) with a colour light map (the colour those lamps give
// in this set). Activating a set replaces the renderer's active light-map set as a
// whole: the set's ambient and tint, its lamps lit and coloured, the other sets'
// lamps dark. The A, B and C keys switch the sets directly, but only where the
// stored setting "LightSetKeys" is 1: on a keyboard they are movement keys too, so
// the setting is off unless a tester turns it on.

#include <optional>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/render/Lightmaps.h"

namespace hollow {

class BakedLightData : public Behaviour {
  HOLLOW_COMPONENT(BakedLightData, Behaviour)

 public:
  /// Stored int: 1 lets the A, B and C keys switch the sets; absent or 0 they do not.
  static constexpr const char* kKeysSetting = "LightSetKeys";

  std::vector<ObjectRef> NormalMapDir;  ///< lamps (or groups of lamps) of the normal set
  std::vector<Vec3> NormalMapColor;     ///< their colours (red, green, blue), index for index
  std::vector<ObjectRef> GreenMapDir;
  std::vector<Vec3> GreenMapColor;
  std::vector<ObjectRef> RedMapDir;
  std::vector<Vec3> RedMapColor;

  /// Makes the normal set the scene's active light maps.
  void NormalLight();
  /// Makes the red set active.
  void RedLight();
  /// Makes the green set active.
  void GreenLight();

 protected:
  void Start() override;
  void Update() override;

 private:
  struct Entry {
    ObjectRef dir;
    std::optional<Color> color;  // none: the lamps keep their own colour
  };
  struct LightData {
    LightmapSet set;
    std::vector<Entry> entries;
  };

  /// The three sets, built once: before the first frame or at the first switch.
  void EnsureBuilt();
  LightData Build(const char* name, const std::vector<ObjectRef>& dir,
                  const std::vector<Vec3>& color);
  void Activate(const LightData& data);

  LightData NormalData;
  LightData GreenData;
  LightData RedData;
  bool built_ = false;
  bool keys_ = false;  // the A, B and C keys switch the sets
};

}  // namespace hollow

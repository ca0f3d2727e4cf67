#pragma once
// One day's player spawn points, as the level designer places them. Lives on a
// scene object of its own; the director lists one per day.

#include <cstdint>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace hollow {

class DayTransforms : public Component {
  HOLLOW_COMPONENT(DayTransforms, Component)

 public:
  int32_t dayID = 0;  ///< the day's number; for the designer, not read by the code
  /// One per player slot, in player-index order.
  std::vector<Ref<Transform>> spawnPoints;
};

}  // namespace hollow

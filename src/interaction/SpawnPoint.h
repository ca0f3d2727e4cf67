#pragma once
// One place the item spawner may put an item: a scene point (only its position is
// used) and an id that several points may share.

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace hollow {

class SpawnPoint : public Component {
  HOLLOW_COMPONENT(SpawnPoint, Component)

 public:
  Ref<Transform> m_tranform;  ///< where an item placed here is created
  int32_t id = 0;
};

}  // namespace hollow

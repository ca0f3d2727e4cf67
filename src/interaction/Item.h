#pragma once
// One item the item spawner places: its template's name in the folder "Items" and
// the ids of the spawn points it may take. Set in the scene; the spawner removes
// the ids it finds taken while placing.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace hollow {

class Item : public Component {
  HOLLOW_COMPONENT(Item, Component)

 public:
  std::string itemName;     ///< template "Items/<itemName>"
  std::vector<int32_t> id;  ///< spawn point ids it may use
};

}  // namespace hollow

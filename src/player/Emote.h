#pragma once
// One emote a character can utter: its number (what the emote buttons send) and
// the sounds it picks from. Editor data on a child of the character.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace hollow {

class Emote : public Component {
  HOLLOW_COMPONENT(Emote, Component)

 public:
  int32_t ıd = 0;
  std::vector<std::string> clip;  ///< clip names; one is picked at random
};

}  // namespace hollow

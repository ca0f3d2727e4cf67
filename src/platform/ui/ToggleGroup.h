#pragma once
// Makes its toggles exclusive: turning one on turns the others off.

#include <vector>

#include "platform/engine/Behaviour.h"

namespace hollow {

class Toggle;

class ToggleGroup : public Behaviour {
  HOLLOW_COMPONENT(ToggleGroup, Behaviour)

 public:
  bool allowSwitchOff = false;  // false: the toggle that is on cannot be turned off by itself

  /// The active, enabled toggles of this group in scene order. Valid until objects change.
  std::vector<Toggle*> Toggles() const;
  bool AnyTogglesOn() const;
};

}  // namespace hollow

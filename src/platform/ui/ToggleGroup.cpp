/*
 * Finds a group's members on demand by searching the world for toggles that refer to it, so there
 * is no member list to keep up to date.
 */
#include "platform/ui/ToggleGroup.h"

#include "platform/engine/World.h"
#include "platform/ui/Toggle.h"

namespace hollow {

HOLLOW_TYPE(ToggleGroup) {
  t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
  std::vector<Toggle*> out;
  for (Toggle* toggle : world()->FindObjectsOfType<Toggle>())
    if (toggle->group.get() == this && toggle->isActiveAndEnabled()) out.push_back(toggle);
  return out;
}

bool ToggleGroup::AnyTogglesOn() const {
  for (Toggle* toggle : Toggles())
    if (toggle->isOn) return true;
  return false;
}

}  // namespace hollow

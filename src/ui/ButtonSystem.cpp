/*
 * Registers the group's selected button as the field "current".
 */
#include "ui/ButtonSystem.h"

#include "ui/CustomButton.h"

namespace hollow {

HOLLOW_TYPE(ButtonSystem) {
  t.Field("current", &ButtonSystem::current);
}

}  // namespace hollow

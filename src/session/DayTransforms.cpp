/*
 * Registers the day number and the spawn points as named fields.
 */
#include "session/DayTransforms.h"

namespace hollow {

HOLLOW_TYPE(DayTransforms) {
  t.Field("dayID", &DayTransforms::dayID).Field("spawnPoints", &DayTransforms::spawnPoints);
}

}  // namespace hollow

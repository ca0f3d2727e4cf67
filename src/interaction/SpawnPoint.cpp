/*
 * Registers a spawn point's transform and id as named fields.
 */
#include "interaction/SpawnPoint.h"

namespace hollow {

HOLLOW_TYPE(SpawnPoint) {
  t.Field("m_tranform", &SpawnPoint::m_tranform).Field("id", &SpawnPoint::id);
}

}  // namespace hollow

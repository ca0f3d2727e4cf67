/*
 * Registers the tab list reference and its template name as fields.
 */
#include "lobby/NetworkServerRoom.h"

namespace hollow {

HOLLOW_TYPE(NetworkServerRoom) {
  t.Field("tabList", &NetworkServerRoom::tabList).Field("tabPrefab", &NetworkServerRoom::tabPrefab);
}

}  // namespace hollow

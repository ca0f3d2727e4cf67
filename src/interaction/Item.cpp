/*
 * Registers the name and spawn point ids that ItemSpawner reads.
 */
#include "interaction/Item.h"

namespace hollow {

HOLLOW_TYPE(Item) {
  t.Field("itemName", &Item::itemName).Field("id", &Item::id);
}

}  // namespace hollow

/*
 * Stores the flag it is given and notifies nobody, so readers must check Electric themselves.
 */
#include "interaction/ElectricManager.h"

namespace hollow {

HOLLOW_TYPE(ElectricManager) {
  t.Field("Electric", &ElectricManager::Electric)
      .Operation("SetElectric", &ElectricManager::SetElectric);
}

void ElectricManager::SetElectric(bool fa) {
  Electric = fa;
}

}  // namespace hollow

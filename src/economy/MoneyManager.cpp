/*
 * Seeds the two stored counters in Awake, then has the coin labels refreshed from Start.
 */
#include "economy/MoneyManager.h"

#include "session/Actions.h"

namespace hollow {

HOLLOW_TYPE(MoneyManager) {
  t.Field("defaultMoney", &MoneyManager::defaultMoney)
      .Field("defaultCoin", &MoneyManager::defaultCoin);
}

void MoneyManager::Awake() {
  instance = this;
  Prefs& prefs = world()->prefs();
  // Only a missing key is seeded, so a balance spent down to 0 stays 0.
  if (!prefs.HasKey(kMoneyKey)) prefs.SetInt(kMoneyKey, defaultMoney);
  if (!prefs.HasKey(kCoinKey)) prefs.SetInt(kCoinKey, defaultCoin);
}

void MoneyManager::Start() {
  Actions::onMoneyChange.Invoke();
}

}  // namespace hollow

#pragma once
// The wallet of the menu scene. The coins live only in the stored settings under
// "Money": every reader reads them there and every writer writes them back at once.
// MoneyManager seeds the keys on a fresh installation and, before its first frame,
// raises `onMoneyChange` so that every coin display of the scene shows the balance.

#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"

namespace hollow {

class MoneyManager : public Behaviour {
  HOLLOW_COMPONENT(MoneyManager, Behaviour)

 public:
  /// Stored-settings key of the coins.
  static constexpr const char* kMoneyKey = "Money";
  /// Stored-settings key of the second counter, which nothing else reads.
  static constexpr const char* kCoinKey = "Coin";

  /// Set when it is created; nothing reads it.
  static inline PerWorld<MoneyManager> instance;

  int32_t defaultMoney = 0;  ///< coins of a fresh installation
  int32_t defaultCoin = 0;   ///< first value of "Coin"

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace hollow

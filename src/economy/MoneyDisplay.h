#pragma once
// A label that shows the coins of the stored settings, refreshed whenever
// `onMoneyChange` is raised.

#include "platform/engine/Behaviour.h"
#include "platform/ui/Text.h"

namespace hollow {

class MoneyDisplay : public Behaviour {
  HOLLOW_COMPONENT(MoneyDisplay, Behaviour)

 public:
  Ref<Text> displayText;  ///< the label that shows the coins

  /// Shows the stored "Money" (0 when missing).
  void UpdateText();

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace hollow

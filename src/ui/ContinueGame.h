#pragma once
// A start button that stays disabled until the stored flag "startButton" is set.

#include "platform/engine/Behaviour.h"
#include "platform/ui/Button.h"

namespace hollow {

class ContinueGame : public Behaviour {
  HOLLOW_COMPONENT(ContinueGame, Behaviour)

 public:
  /// Stored setting (int): 1 once the start button has been unlocked.
  static constexpr const char* kStartButton = "startButton";

  Ref<Button> startButton;

  /// Unlocks the start button from the next start on.
  void HiddenButton();

 protected:
  void Start() override;
};

}  // namespace hollow

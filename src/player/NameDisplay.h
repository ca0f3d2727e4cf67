#pragma once
// The player-name label of the menu: shows the saved name ("PlayerName") and follows
// it when the name is saved again.

#include "platform/engine/Behaviour.h"
#include "platform/ui/Text.h"

namespace hollow {

class NameDisplay : public Behaviour {
  HOLLOW_COMPONENT(NameDisplay, Behaviour)

 public:
  static constexpr const char* kNoName = "New Player";

  Ref<Text> nameText;

  /// The saved name, or "New Player" when none is saved.
  void SetText();
  /// The saved name (empty when none is saved).
  void ChangeName();

 protected:
  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
};

}  // namespace hollow

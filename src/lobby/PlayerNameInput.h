#pragma once
// The player-name field: loads the stored name, keeps the continue button usable only
// with a name, and stores the name under "PlayerName".

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace hollow {

class PlayerNameInput : public Behaviour {
  HOLLOW_COMPONENT(PlayerNameInput, Behaviour)

 public:
  static constexpr const char* kPlayerNameKey = "PlayerName";

  /// The last saved name of this World; empty at start.
  static const std::string& DisplayName();

  void SetUpInputField();
  /// The continue button is usable exactly when `name` is not empty; the hint says so.
  void SetPlayerName(std::string name);
  /// Stores the field's text and raises onNameChange.
  void SavePlayerName();

  Ref<InputField> nameInputField;
  Ref<Button> continueButton;
  Ref<Text> hintText;  ///< says why the continue button waits, while there is no name

  static constexpr const char* kNameNeeded = "Type your name to play online";

 protected:
  void Start() override;
};

}  // namespace hollow

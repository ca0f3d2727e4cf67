#pragma once
// The menu's connection settings: the room service's address, stored under
// "ServerAddress" (see ServerConnection); empty plays on the embedded service.

#include "platform/engine/Behaviour.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace hollow {

class ConnectionSettings : public Behaviour {
  HOLLOW_COMPONENT(ConnectionSettings, Behaviour)

 public:
  Ref<InputField> addressField;  ///< HOST or HOST:PORT; empty for this machine
  Ref<Text> statusText;          ///< where the next connection goes, or what is wrong

  /// Stores the field's address when it reads as one (or is empty); says so either way.
  void SaveAddress();

 protected:
  void Start() override;

 private:
  void ShowWhere();
};

}  // namespace hollow

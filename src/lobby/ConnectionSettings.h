#pragma once
// The menu's connection settings: the room service's address, stored under
// "ServerAddress" (see ServerConnection); empty plays on this machine's service. Its
// status line says where the connection goes, while it is being made, and why it
// failed.

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/net/NetCallbacks.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace hollow {

class ConnectionSettings : public Behaviour, public net::NetCallbacks {
  HOLLOW_COMPONENT(ConnectionSettings, Behaviour)

 public:
  Ref<InputField> addressField;  ///< HOST or HOST:PORT; empty for this machine
  Ref<Text> statusText;          ///< where the next connection goes, or what is wrong

  /// Stores the field's address when it reads as one (or is empty); says so either way.
  void SaveAddress();

  /// The status line for a connection that ended for `cause`, at `where`.
  static std::string DisconnectText(net::DisconnectCause cause, const std::string& where);

  void OnDisconnected(net::DisconnectCause cause) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void ShowWhere();
  void SetStatus(std::string text);
  bool connecting_ = false;  // the status line says "Connecting to ..."
};

}  // namespace hollow

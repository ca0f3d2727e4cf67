#pragma once
// The room view's "Add bot" control: shown to the host only while the room has a free
// seat; pressing it starts a bot that joins this room (see BotHost).

#include "platform/engine/Behaviour.h"
#include "platform/ui/InputField.h"

namespace hollow {

class RoomBots : public Behaviour {
  HOLLOW_COMPONENT(RoomBots, Behaviour)

 public:
  ObjectRef addBotButton;        ///< shown while the host may add a bot
  Ref<InputField> roomPassword;  ///< the create form's password, for the host's locked room

  /// The host has a free seat to give a bot.
  bool CanAddBot() const;
  /// The button: one bot joins the room; nothing (logged) when it may not.
  void AddBot();

 protected:
  void Update() override;
};

}  // namespace hollow

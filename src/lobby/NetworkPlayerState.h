#pragma once
// Pushes a newly selected skin to the room, so every player list shows it.

#include "platform/engine/Behaviour.h"

namespace hollow {

class NetworkPlayerState : public Behaviour {
  HOLLOW_COMPONENT(NetworkPlayerState, Behaviour)

 public:
  /// Writes "PlayerSkin" for the local player; nothing outside a room.
  void ChangePlayerSkinState(int32_t id);
  /// May be bound in the scene; does nothing.
  void ChangingSkinState(bool) {}
};

}  // namespace hollow

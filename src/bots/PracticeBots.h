#pragma once
// Practice with bots for company, from the offline form. An offline room holds only
// this player, so with bots chosen the practice room is a private room on the room
// service instead (without an address, the one on this machine): the player opens
// it, the bots join and get ready, and the match starts as the host's start does.

#include <string>

#include "lobby/NetworkOfflineRoom.h"
#include "platform/engine/Behaviour.h"

namespace hollow {

class PracticeBots : public Behaviour {
  HOLLOW_COMPONENT(PracticeBots, Behaviour)

 public:
  /// Seconds the room may take to open and gather its bots before the start is given up.
  static constexpr float kGatherSeconds = 20;

  Ref<NetworkOfflineRoom> offlineRoom;

  /// The offline form's start with bots chosen: connects, opens the room, adds them.
  void StartPractice();

 protected:
  void Update() override;

 private:
  enum class Stage { Idle, Connecting, Opening, Gathering };
  void GiveUp(const std::string& why);

  Stage stage_ = Stage::Idle;
  int32_t bots_ = 0;
  int32_t mode_ = 0;
  int32_t mapID_ = 0;
  float waited_ = 0;
};

}  // namespace hollow

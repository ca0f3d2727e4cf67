#pragma once
// The end-of-day judge: a day is over when no player of the room is alive. Every
// client checks after each death has played out and each time a player leaves;
// only the host acts, by telling everybody that the day ended.

#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/net/NetCallbacks.h"
#include "platform/net/NetView.h"
#include "platform/ui/Text.h"

namespace hollow {

class PlayerManager;

class GameManager : public Behaviour, public net::NetCallbacks {
  HOLLOW_COMPONENT(GameManager, Behaviour)

 public:
  /// The scene's judge.
  static GameManager* instance() { return instance_; }

  Ref<net::NetView> PV;        ///< "DayEnd" travels on it
  Ref<PlayerManager> manager;  ///< whose NewDay ends the day
  Ref<Text> ChapterNameUI;
  Ref<Text> ChapterInfoUI;

  /// Host: sends "DayEnd" to everybody when nobody is alive. Other clients only log.
  void CheckFinish();
  /// True when NO player is alive (a player without "isLive" counts as dead).
  bool isAnyoneAliveBool();
  /// Remote call from the host: the day is over.
  void DayEnd();

  // NetCallbacks
  void OnPlayerLeftRoom(const net::PlayerRecord& otherPlayer) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  static inline PerWorld<GameManager> instance_;
  // Networking callbacks are taken from the first frame until it is disabled.
  bool listening_ = false;
};

}  // namespace hollow

#pragma once
// The scene's emote hub: the emote buttons and the mute toggle of the in-game
// screen talk to it, and it forwards a button to the local player's character. A
// muted client neither plays the emotes of others nor sends its own.

#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/net/NetView.h"

namespace hollow {

class EmoteController;

class EmoteSystem : public Behaviour {
  HOLLOW_COMPONENT(EmoteSystem, Behaviour)

 public:
  /// The scene's emote system, set when it is created.
  static inline PerWorld<EmoteSystem> instance;

  Ref<EmoteController> controller;  ///< the local player's character, set by it
  ObjectRef obj;                    ///< shown while emotes are audible
  ObjectRef obj2;                   ///< shown while emotes are muted
  Ref<net::NetView> PV;             ///< not used
  bool canHear = true;              ///< emotes are heard here and may be sent from here

  /// An emote button: the local character utters emote `ıd`; nothing without one.
  void PlayEmote(int32_t ıd);
  /// The mute toggle: flips canHear and the toggle's look.
  void changeHear();
  void SetController(Ref<EmoteController> _controller);

 protected:
  void Awake() override;
};

}  // namespace hollow

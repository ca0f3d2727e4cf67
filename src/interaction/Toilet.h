#pragma once
// The exploding toilet: once started it burns for 3 seconds, then the host makes it
// explode on every client (a sound, a scene event and each player's "Explosion"
// camera animation). The explosion is not buffered: a player who joins later never
// sees it.

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetView.h"

namespace hollow {

class Toilet : public Behaviour {
  HOLLOW_COMPONENT(Toilet, Behaviour)

 public:
  Ref<net::NetView> PV;
  std::vector<ObjectRef> Explosion;
  std::vector<ObjectRef> Normal;
  SceneEvent OnExplosionEvent;    ///< run on every client at the explosion
  Ref<Animator> CameraAnimation;  ///< the local player's camera, taken when the fire starts
  Ref<AudioSource> source;
  std::string clip;  ///< the explosion sound

  void StartFireVoid();
  Routine StartFire();
  void StartFireSound();
  /// "Escape" to all, not buffered.
  void RPCExplosion();
  /// Remote-call target "Escape".
  void Escape();
};

}  // namespace hollow

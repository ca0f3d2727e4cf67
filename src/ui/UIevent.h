#pragma once
// The match's screen hub, one per match scene. Holds the groups of screen objects
// shown while spectating and while playing.

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"

namespace hollow {

class UIevent : public Behaviour {
  HOLLOW_COMPONENT(UIevent, Behaviour)

 public:
  /// The hub of the current scene, set when it is created.
  static inline PerWorld<UIevent> instance;

  std::vector<ObjectRef> SpectatorMod;  ///< shown while spectating: next-camera button and the like
  std::vector<ObjectRef> PlayableMod;   ///< shown while playing: touch controls and the like

  /// Shows or hides every object of SpectatorMod, in order; missing ones are skipped.
  void SpectatorModActive(bool _active);
  /// Shows or hides every object of PlayableMod, in order; missing ones are skipped.
  void PlayableModActive(bool _active);

 protected:
  void Awake() override;
};

}  // namespace hollow

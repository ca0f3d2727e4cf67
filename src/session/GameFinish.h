#pragma once
// A level exit: an invisible trigger volume that takes the client whose player
// character enters it to the scene named by `level`, through the loading scene. It
// loads locally, not through the room.

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/physics/Collider.h"

namespace hollow {

/// The scene the loading scene loads next (the loader's `levelName`), per World.
struct LevelToLoad {
  std::string levelName;
};

class GameFinish : public Behaviour {
  HOLLOW_COMPONENT(GameFinish, Behaviour)

 public:
  static constexpr const char* kLoadingScene = "Loading";

  std::string level;  ///< the name of the scene to go to

 protected:
  void OnTriggerEnter(Collider* other) override;
};

}  // namespace hollow

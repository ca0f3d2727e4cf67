/*
 * Sends the client on to another scene when an object tagged Player enters the trigger.
 */
#include "session/GameFinish.h"

#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(GameFinish) {
  t.Field("level", &GameFinish::level);
}

void GameFinish::OnTriggerEnter(Collider* other) {
  Object* entering = other ? other->object() : nullptr;
  if (!entering || entering->tag() != "Player") return;
  // Stored before the load, so the name is there for the loading scene.
  world()->state<LevelToLoad>().levelName = level;
  world()->scenes().LoadScene(kLoadingScene);
}

}  // namespace hollow

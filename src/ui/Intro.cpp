/*
 * Passes levelID, as set on the component, to the World's scene manager when LoadScene is called.
 */
#include "ui/Intro.h"

#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(Intro) {
  t.Field("levelID", &Intro::levelID);
  t.Operation("LoadScene", &Intro::LoadScene);
}

void Intro::LoadScene() {
  world()->scenes().LoadScene(levelID);
}

}  // namespace hollow

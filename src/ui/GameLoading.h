#pragma once
// The loading scene: loads the scene LoadLevel named in the background, holds it
// back once loaded and starts it when the player presses the start key or, on a
// touch screen, taps it. A key pressed before the load is done starts the scene the
// moment it is. A scene that cannot be loaded sends the player back to the menu.

#include <memory>

#include "platform/engine/Behaviour.h"
#include "platform/engine/KeyCode.h"
#include "platform/engine/SceneManager.h"

namespace hollow {

class GameLoading : public Behaviour {
  HOLLOW_COMPONENT(GameLoading, Behaviour)

 public:
  KeyCode _keyCode = KeyCode::Space;  ///< starts the loaded scene
  ObjectRef loadingInfo;              ///< shown when the player may start
  ObjectRef loadingIcon;              ///< shown while loading begins
  std::shared_ptr<SceneLoad> async;   ///< the running load

 protected:
  void Start() override;
  void Update() override;

 private:
  Routine Loading();
  void BackToMenu(const std::string& why);
  bool leaving_ = false;
};

}  // namespace hollow

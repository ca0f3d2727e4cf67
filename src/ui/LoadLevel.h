#pragma once
// Moving between scenes outside the networked match: a named scene is loaded through
// the scene "Loading", which loads it in the background and starts it on a key; the
// last scene handed over is remembered under "lastLevel" so "Continue" can go back.

#include <string>

#include "platform/engine/Behaviour.h"

namespace hollow {

class World;

class LoadLevel : public Behaviour {
  HOLLOW_COMPONENT(LoadLevel, Behaviour)

 public:
  static constexpr const char* kLoadingScene = "Loading";
  static constexpr const char* kMainMenuScene = "MainMenu";
  /// Stored setting (string): the last scene handed to the loading scene.
  static constexpr const char* kLastLevel = "lastLevel";

  /// The scene the loading scene will load, kept per World.
  static std::string& levelName();
  /// True once the game asked to quit; the app's loop ends on it.
  static bool quitRequested(World& world);

  /// The stored "lastLevel" through the loading scene.
  void ContinueGame();
  void LoadScene(std::string name);
  /// Unpauses, remembers `levelName` and loads the scene "MainMenu".
  void MainMenu();
  /// Remembers `levelName`, then quits.
  void ApplicationExitSave();
  void ApplicationExit();
};

}  // namespace hollow

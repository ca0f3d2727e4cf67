/*
 * Passes scene names through per-World state: LoadScene and ContinueGame write the name before
 * they open the loading scene, which reads it there. MainMenu and ApplicationExitSave copy that
 * name into the stored settings. Quitting only raises a flag, which quitRequested reports.
 */
#include "ui/LoadLevel.h"

#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "session/GameFinish.h"

namespace hollow {
namespace {
struct QuitState {
  bool quit = false;
};
}  // namespace

HOLLOW_TYPE(LoadLevel) {
  t.Operation("ContinueGame", &LoadLevel::ContinueGame)
      .Operation("LoadScene", &LoadLevel::LoadScene)
      .Operation("MainMenu", &LoadLevel::MainMenu)
      .Operation("ApplicationExitSave", &LoadLevel::ApplicationExitSave)
      .Operation("ApplicationExit", &LoadLevel::ApplicationExit);
}

std::string& LoadLevel::levelName() {
  // Shared with the level exits, which hand their scene over the same way.
  return detail::CurrentWorldOrDie()->state<LevelToLoad>().levelName;
}

bool LoadLevel::quitRequested(World& world) {
  return world.state<QuitState>().quit;
}

void LoadLevel::ContinueGame() {
  // With nothing stored the name becomes empty, and the loading scene then goes back to the menu.
  levelName() = world()->prefs().GetString(kLastLevel, "");
  world()->scenes().LoadScene(kLoadingScene);
}

void LoadLevel::LoadScene(std::string name) {
  levelName() = std::move(name);
  world()->scenes().LoadScene(kLoadingScene);
}

void LoadLevel::MainMenu() {
  // A paused game has time scale 0, which must not carry over into the menu.
  world()->time().timeScale = 1;
  world()->prefs().SetString(kLastLevel, levelName());
  world()->prefs().Save();
  world()->scenes().LoadScene(kMainMenuScene);
}

void LoadLevel::ApplicationExitSave() {
  world()->prefs().SetString(kLastLevel, levelName());
  world()->prefs().Save();
  ApplicationExit();
}

void LoadLevel::ApplicationExit() {
  world()->state<QuitState>().quit = true;
}

}  // namespace hollow

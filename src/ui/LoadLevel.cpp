#include "ui/LoadLevel.h"

#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"

namespace hollow {
namespace {
struct LevelState {
  std::string levelName;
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
  return detail::CurrentWorldOrDie()->state<LevelState>().levelName;
}

bool LoadLevel::quitRequested(World& world) {
  return world.state<LevelState>().quit;
}

void LoadLevel::ContinueGame() {
  levelName() = world()->prefs().GetString(kLastLevel, "");
  world()->scenes().LoadScene(kLoadingScene);
}

void LoadLevel::LoadScene(std::string name) {
  levelName() = std::move(name);
  world()->scenes().LoadScene(kLoadingScene);
}

void LoadLevel::MainMenu() {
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
  world()->state<LevelState>().quit = true;
}

}  // namespace hollow

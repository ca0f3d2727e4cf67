/*
 * Starts a background load and keeps the finished scene waiting for the player. Start runs the
 * Loading routine, which requests the scene named in LoadLevel::levelName(), shows the icon for
 * one frame and then swaps it for the start hint. From then on Update polls the shared load: a
 * failure leads to BackToMenu, while a key or a new touch permits activation.
 */
#include "ui/GameLoading.h"

#include "platform/engine/World.h"
#include "ui/LoadLevel.h"

namespace hollow {

HOLLOW_TYPE(GameLoading) {
  t.Field("_keyCode", &GameLoading::_keyCode)
      .Field("loadingInfo", &GameLoading::loadingInfo)
      .Field("loadingIcon", &GameLoading::loadingIcon);
}

void GameLoading::Start() {
  StartRoutine(Loading());
}

Routine GameLoading::Loading() {
  const std::string name = LoadLevel::levelName();
  // An empty name requests no load, and a null async also keeps Update idle.
  async = name.empty() ? nullptr : world()->scenes().LoadSceneAsync(name);
  if (!async) {
    BackToMenu(name.empty() ? "no scene was named" : "there is no scene \"" + name + "\"");
    co_return;
  }
  // Held back from the start: a load that finishes within its first frame must still
  // wait for the player.
  async->allowSceneActivation = false;
  if (Object* icon = loadingIcon.get()) icon->SetActive(true);
  if (Object* info = loadingInfo.get()) info->SetActive(false);
  co_await NextFrame();
  if (Object* icon = loadingIcon.get()) icon->SetActive(false);
  if (Object* info = loadingInfo.get()) info->SetActive(true);
}

void GameLoading::Update() {
  if (!async || leaving_) return;
  if (async->failed()) {
    BackToMenu("scene \"" + LoadLevel::levelName() + "\" could not be read");
    return;
  }
  const Input& input = world()->input();
  bool tapped = false;
  for (int i = 0; i < input.touchCount(); ++i)
    tapped = tapped || input.GetTouch(i).phase == TouchPhase::Began;
  if (input.GetKeyDown(_keyCode) || tapped) async->allowSceneActivation = true;
}

void GameLoading::BackToMenu(const std::string& why) {
  // Stops Update from seeing the same failure next frame and asking for the menu again.
  leaving_ = true;
  log().Error(describe() + ": " + why + "; back to the menu");
  world()->scenes().LoadScene(LoadLevel::kMainMenuScene);
}

}  // namespace hollow

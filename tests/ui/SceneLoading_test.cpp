// The single-player scene flow through the loading scene, and the menu's dressing.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "ui/ContinueGame.h"
#include "ui/EventDebugger.h"
#include "ui/GameLoading.h"
#include "ui/LoadLevel.h"
#include "ui/MenuCamera.h"
#include "ui/MenuCharacterRotation.h"
#include "ui/Orbit.h"
#include "ui/UiFixture.h"

namespace hollow {
namespace {

// Content of three scenes: the game's loading scene (its start key Space), a menu
// and a level.
class SceneLoadingTest : public ::testing::Test {
 protected:
  // Writes the scene list and the three scene files before the World is made with that folder,
  // then enters the menu. Preferences go into a second folder, apart from the content.
  SceneLoadingTest() {
    test::WriteBytes(content.path() / "scenes.json", R"({"scenes": [
      {"name": "Loading", "file": "Loading.json"},
      {"name": "MainMenu", "file": "MainMenu.json"},
      {"name": "Level", "file": "Level.json"}]})");
    // Info starts inactive and Icon active, so a test can tell when the loading screen swaps them.
    // The key code 32 is Space.
    test::WriteBytes(content.path() / "Loading.json", R"({"objects": [
      {"name": "Icon", "id": "icon"}, {"name": "Info", "id": "info", "active": false},
      {"name": "GameLoading", "components": [{"type": "GameLoading", "fields": {
        "_keyCode": 32, "loadingInfo": {"ref": "info"}, "loadingIcon": {"ref": "icon"}}}]}]})");
    test::WriteBytes(content.path() / "MainMenu.json",
                     R"({"objects": [{"name": "Menu", "components": [{"type": "LoadLevel"}]}]})");
    test::WriteBytes(content.path() / "Level.json", R"({"objects": [{"name": "LevelStart"}]})");
    world = std::make_unique<World>(
        WorldOptions{"loading", content.path().string(), (data.path() / "prefs.db").string()});
    // Held for the whole test, so test bodies may call components directly.
    scope = std::make_unique<World::Scope>(world.get());
    EXPECT_TRUE(world->scenes().LoadScene("MainMenu"));
    Frames(2);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Step(0.02f);
  }
  // One frame, after giving the reading thread a moment of real time.
  void Wait() {
    // Frames advance game time only, while the file is read in real time on another thread.
    // Without the sleep, a loop of frames could run out before the read is done.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Frames(1);
  }
  std::string active() { return world->scenes().activeSceneName(); }
  // Looked up afresh on each call, because the object goes away with its scene. Use it only while
  // MainMenu is active.
  LoadLevel* menu() { return world->Find("Menu")->GetComponent<LoadLevel>(); }
  // Frames until the level's file is read and held back (a few milliseconds off-thread).
  GameLoading* UntilHeldBack() {
    // Polls until progress reaches 0.9, where the load stops as long as activation is not allowed.
    // It gives up after 500 tries, at least a second, and returns null if no loading screen is
    // there. Call it only before the start key is pressed: once the level takes over, the pointer
    // it polls would be gone.
    auto* loading = world->FindObjectOfType<GameLoading>();
    for (int i = 0; i < 500 && loading && !(loading->async && loading->async->progress() >= 0.9f);
         ++i)
      Wait();
    return loading;
  }

  // The folders are declared first and so destroyed last, after the scope and the World that uses
  // their files.
  test::TempDir content;
  test::TempDir data;
  std::unique_ptr<World> world;
  std::unique_ptr<World::Scope> scope;
};

TEST_F(SceneLoadingTest, TheLoadedSceneWaitsForTheStartKey) {
  menu()->LoadScene("Level");
  EXPECT_EQ(LoadLevel::levelName(), "Level");
  Frames(1);
  EXPECT_EQ(active(), "Loading");
  GameLoading* loading = UntilHeldBack();
  ASSERT_TRUE(loading && loading->async);
  Frames(20);  // loaded, and still waiting
  EXPECT_EQ(active(), "Loading");
  // Info has taken the place of Icon, which tells the player that the level is ready.
  EXPECT_TRUE(world->Find("Info"));
  EXPECT_FALSE(world->Find("Icon"));
  world->input().PushKey(KeyCode::Return, true);  // not the start key
  Frames(2);
  EXPECT_EQ(active(), "Loading");
  world->input().PushKey(KeyCode::Space, true);
  // The key is seen in one frame, and the change of scene may need the next.
  Frames(1);
  Frames(1);
  EXPECT_EQ(active(), "Level");
}

TEST_F(SceneLoadingTest, AKeyPressedBeforeTheLoadEndsStartsTheSceneOnceLoaded) {
  menu()->LoadScene("Level");
  Frames(1);
  EXPECT_EQ(active(), "Loading");
  // Pressed in the loading scene's first frame, the one that starts reading the level.
  world->input().PushKey(KeyCode::Space, true);
  Frames(1);
  auto* loading = world->FindObjectOfType<GameLoading>();
  ASSERT_TRUE(loading && loading->async);
  // The press is remembered as permission, so the level starts by itself when its file has been
  // read, although the key is let go right after.
  EXPECT_TRUE(loading->async->allowSceneActivation);
  world->input().PushKey(KeyCode::Space, false);
  // Polls the scene's name and not the GameLoading object, which disappears as soon as the level
  // starts.
  for (int i = 0; i < 500 && active() != "Level"; ++i) Wait();
  EXPECT_EQ(active(), "Level");
}

TEST_F(SceneLoadingTest, ATapStartsTheLoadedSceneToo) {
  menu()->LoadScene("Level");
  Frames(1);
  UntilHeldBack();
  Frames(2);
  EXPECT_EQ(active(), "Loading");
  world->input().PushTouch(0, TouchPhase::Began, {400, 300});
  Frames(2);
  EXPECT_EQ(active(), "Level");
}

TEST_F(SceneLoadingTest, ASceneThatIsNotThereLeadsBackToTheMenu) {
  for (const char* name : {"Nowhere", ""}) {
    SCOPED_TRACE(name);
    // Otherwise the message from the first name would satisfy the check for the second.
    world->log().Clear();
    menu()->LoadScene(name);
    // Enough frames to enter the loading scene, fail there and return to the menu.
    Frames(4);
    EXPECT_EQ(active(), "MainMenu");
    EXPECT_TRUE(world->log().Contains("back to the menu"));
  }
}

TEST_F(SceneLoadingTest, TheMenuRemembersTheLastLevelForContinue) {
  // Time stands still as in a paused game; going to the menu has to set it running again.
  world->time().timeScale = 0;
  LoadLevel::levelName() = "Level";
  menu()->MainMenu();
  EXPECT_EQ(world->time().timeScale, 1);
  EXPECT_EQ(world->prefs().GetString(LoadLevel::kLastLevel), "Level");
  Frames(2);
  EXPECT_EQ(active(), "MainMenu");
  // levelName() returns a reference to the stored name. Emptying it proves that ContinueGame()
  // takes the level from the preferences.
  LoadLevel::levelName().clear();
  menu()->ContinueGame();
  EXPECT_EQ(LoadLevel::levelName(), "Level");
  Frames(1);
  UntilHeldBack();
  world->input().PushKey(KeyCode::Space, true);
  Frames(2);
  EXPECT_EQ(active(), "Level");

  EXPECT_FALSE(LoadLevel::quitRequested(*world));
  // The menu's LoadLevel went away with its scene, so the level gets one of its own to ask for the
  // quit.
  world->Find("LevelStart")->AddComponent<LoadLevel>()->ApplicationExitSave();
  EXPECT_TRUE(LoadLevel::quitRequested(*world));
}

TEST(ContinueGameTest, TheStartButtonIsEnabledOnceUnlockedFromTheNextStartOn) {
  test::TempDir data;
  const std::string prefs = (data.path() / "prefs.db").string();
  // Builds the button and runs the first frame, in which the component decides whether it is
  // enabled. The scope ends on return, while the component lives on in the caller's World.
  auto open = [&](World& world) {
    World::Scope scope(&world);
    Object* o = world.CreateObject("Continue");
    auto* c = o->AddComponent<ContinueGame>();
    c->startButton = world.CreateObject("Start")->AddComponent<Button>();
    world.Step(0.02f);
    return c;
  };
  {
    World world({"first", "", prefs});
    ContinueGame* c = open(world);
    EXPECT_FALSE(c->startButton->interactable);
    EXPECT_FALSE(c->startButton->Click());
    World::Scope scope(&world);
    // Records the unlock; the button on screen stays as it was.
    c->HiddenButton();
    EXPECT_FALSE(c->startButton->interactable);  // from the next start on
  }
  World world({"second", "", prefs});
  EXPECT_TRUE(open(world)->startButton->interactable);
}

TEST(MenuCameraTest, TheFieldOfViewFollowsTheScreensShape) {
  // The switch lies between 1.6 (1920x1200, 76 degrees) and 1.7 (1700x1000, 60 degrees). Wider
  // screens keep 60 and narrower or upright ones 76.
  const struct {
    int width, height;
    float fov;
  } screens[] = {{1920, 1080, 60}, {1920, 1200, 76}, {1024, 768, 76},
                 {1700, 1000, 60}, {2340, 1080, 60}, {1080, 1920, 76}};
  for (const auto& s : screens) {
    World world;
    World::Scope scope(&world);
    // The size is reported before the frame in which the camera reads it.
    Screen::Of(world).Report(s.width, s.height, false, {});
    auto* camera = world.CreateObject("Camera")->AddComponent<Camera>();
    world.CreateObject("MenuCamera")->AddComponent<MenuCamera>()->mainCamera = camera;
    world.Step(0.02f);
    EXPECT_EQ(camera->fieldOfView, s.fov) << s.width << "x" << s.height;
    EXPECT_TRUE(world.log().Contains("Aspect Ratio: "));
  }
}

TEST(MenuCharacterRotationTest, ADragTurnsTheWantedHeadingAndTheModelEasesToward) {
  World world;
  World::Scope scope(&world);
  Object* model = world.CreateObject("Character");
  auto* turn = world.CreateObject("Turner")->AddComponent<MenuCharacterRotation>();
  turn->characterTransform = model->transform();
  turn->touchInput = world.CreateObject("Field")->AddComponent<FixedTouchField>();
  EXPECT_EQ(turn->currentYRotation, 170);
  world.Step(0.02f);
  // With a wanted heading of 180, each frame closes 0.02 * 5, a tenth of the gap: 170 becomes 171
  // after the first. After 200 more, what is left of the 10 degrees is far below the tolerance.
  EXPECT_NEAR(turn->currentYRotation, 170 + 10 * 0.02f * 5, 1e-3);
  for (int i = 0; i < 200; ++i) world.Step(0.02f);
  EXPECT_NEAR(turn->currentYRotation, 180, 1e-2);
  EXPECT_NEAR(model->transform()->eulerAngles().y, 180, 1e-2);
  // A drag to the right lowers the wanted heading.
  turn->touchInput->TouchDist = {0.5f, 0};  // as if the field measured it
  turn->touchInput->setEnabled(false);      // keep it from being reset
  world.Step(0.02f);
  // Half a unit of drag gives 0.5 * 60 * 0.02 = 0.6 degrees, so the wanted heading drops to 179.4.
  EXPECT_NEAR(turn->targetYRotation, 180 - 0.5f * 60 * 0.02f, 1e-4);
  EXPECT_LT(turn->currentYRotation, 180);
}

TEST(OrbitTest, TheObjectGoesRoundTheCentreOnItsEllipse) {
  World world;
  World::Scope scope(&world);
  Object* centre = world.CreateObject("Centre");
  centre->transform()->setPosition({1, 2, 3});
  auto* orbit = world.CreateObject("Moon")->AddComponent<Orbit>();
  orbit->centerPoint = centre->transform();
  orbit->xSpread = 4;
  orbit->zSpread = 2;
  orbit->yOffset = 1;
  orbit->rotSpeed = 3.14159265f / 2;
  world.Step(0.5f);  // a quarter of the way at most one frame: 0.25 * pi / 2
  // The angle is read back from the component instead of being worked out from the step, so the
  // check does not depend on how much of the half second was counted.
  const float a = orbit->timer;
  Vec3 p = world.Find("Moon")->transform()->position();
  EXPECT_NEAR(p.x, 1 + std::cos(a) * 4, 1e-4);
  // The height is the centre's 2 plus the offset of 1 and does not change along the way; only x
  // and z follow the ellipse.
  EXPECT_NEAR(p.y, 3, 1e-4);
  EXPECT_NEAR(p.z, 3 + std::sin(a) * 2, 1e-4);
  orbit->rotateClockwise = true;
  world.Step(0.1f);
  p = world.Find("Moon")->transform()->position();
  // Going clockwise flips the sign of the cosine term, which mirrors x about the centre's 1.
  EXPECT_NEAR(p.x, 1 - std::cos(orbit->timer) * 4, 1e-4);
}

TEST(EventDebuggerTest, LogsWhileHeld) {
  World world;
  World::Scope scope(&world);
  auto* debug = world.CreateObject("Debug")->AddComponent<EventDebugger>();
  debug->Click();
  world.Step(0.02f);
  world.Step(0.02f);
  debug->Exit();
  world.Step(0.02f);
  // The count covers the whole run: two frames between Click() and Exit() and one frame after.
  EXPECT_EQ(world.log().Count("holding"), 3u);
}

}  // namespace
}  // namespace hollow

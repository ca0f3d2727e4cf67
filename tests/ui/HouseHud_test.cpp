// The match screen of the map "House" and the settings screens of the menu, as the
// game's own content: the player list as players come and go, the chat, the pause
// panel's settings, the key bindings reaching the movement stick, and every control
// on screens of the usual shapes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lobby/ChatManager.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"
#include "sim/SimNetwork.h"
#include "ui/GameInput.h"
#include "ui/QualitySettingsMenu.h"
#include "ui/Settings.h"
#include "ui/UIevent.h"

namespace hollow {
namespace {

// An object by path from a root, inactive ones included.
Object* At(World& world, const std::string& path) {
  // Splits at the first slash: "Canvas/TabMenu/TabList" looks for a root named "Canvas" and then
  // for "TabMenu/TabList" below it. Without a slash, substr() takes the whole path as the root's
  // name. If a matching root lacks the rest, the search goes on to the next root of that name.
  size_t slash = path.find('/');
  for (Transform* t : world.roots()) {
    if (t->object()->name() != path.substr(0, slash)) continue;
    if (slash == std::string::npos) return t->object();
    if (Transform* found = t->Find(path.substr(slash + 1))) return found->object();
  }
  return nullptr;
}

// Returns false for a missing object, for one without a Button and for a click the button refuses.
// An ASSERT_TRUE around it therefore also catches a path that no longer matches the scene.
bool Press(World& world, const std::string& path) {
  Object* o = At(world, path);
  auto* b = o ? o->GetComponent<Button>() : nullptr;
  return b && b->Click();
}

// Reads the list even while the tab menu is closed, as it is when the test starts, because the
// search for Text includes inactive objects. A row without a Text is left out. The scene "House"
// must be loaded first, since the list is used without a check.
std::vector<std::string> Rows(World& world) {
  std::vector<std::string> out;
  for (Transform* row : At(world, "Canvas/TabMenu/TabList")->transform()->children())
    if (Text* t = row->object()->GetComponentInChildren<Text>(true)) out.push_back(t->text);
  return out;
}

// The ASSERT macros need a void function and return only from this one, so after a failed load the
// calling test still goes on.
void LoadScene(World& world, const std::string& name) {
  World::Scope scope(&world);
  ASSERT_TRUE(world.scenes().LoadScene(name));
  // Two frames give the scene change and the first updates of the new scene's components time to
  // happen before a test looks at them.
  world.Step(0.02f);
  world.Step(0.02f);
  ASSERT_EQ(world.scenes().activeSceneName(), name);
}

TEST(HouseHudTest, ThePlayerListFollowsPlayersComingAndGoingAndTheChatShowsLines) {
  sim::SimNetwork net(2);
  ASSERT_TRUE(net.CreateRoom(0, "night"));
  World& host = net.world(0);
  LoadScene(host, "House");
  EXPECT_FALSE(host.log().Contains("tabList nesnesi yok!"));
  EXPECT_EQ(Rows(host), (std::vector<std::string>{"<color=red>[OWNER] </color>player0"}));

  ASSERT_TRUE(net.Join(1, "night"));
  net.Step(3);
  EXPECT_EQ(Rows(host), (std::vector<std::string>{"<color=red>[OWNER] </color>player0",
                                                  "<color=green>[PLAYER] </color>player1"}));
  ASSERT_TRUE(net.client(1).LeaveRoom());
  net.StepUntil([&] { return net.client(0).players().size() == 1; });
  net.Step(2);
  EXPECT_EQ(Rows(host), (std::vector<std::string>{"<color=red>[OWNER] </color>player0"}));

  // The two buttons of the top corner open and close their panels.
  World::Scope scope(&host);
  Object* tabMenu = At(host, "Canvas/TabMenu");
  Object* chatPanel = At(host, "Canvas/Chat/ChatPanel");
  EXPECT_FALSE(tabMenu->activeSelf());
  ASSERT_TRUE(Press(host, "Canvas/PlayersButton"));
  EXPECT_TRUE(tabMenu->activeSelf());
  ASSERT_TRUE(Press(host, "Canvas/PlayersButton"));
  EXPECT_FALSE(tabMenu->activeSelf());
  ASSERT_TRUE(Press(host, "Canvas/ChatButton"));
  ASSERT_TRUE(chatPanel->activeSelf());
  EXPECT_EQ(UIevent::instance->chatMenu.get(), chatPanel);

  // A line typed and sent shows on a card in the chat column.
  auto* field = At(host, "Canvas/Chat/ChatPanel/Field")->GetComponent<InputField>();
  field->text = "the door is open";
  ASSERT_TRUE(Press(host, "Canvas/Chat/ChatPanel/SendButton"));
  net.Step(2);
  EXPECT_TRUE(field->text.empty());
  Object* cards = At(host, "Canvas/Chat/ChatCards");
  // After the lines of player1 entering and leaving.
  ASSERT_EQ(cards->transform()->childCount(), 3);
  Object* card = cards->transform()->GetChild(2)->object();
  EXPECT_TRUE(card->activeSelf());
  EXPECT_EQ(card->transform()->GetChild(0)->object()->GetComponent<Text>()->text, "[player0]");
  EXPECT_EQ(card->transform()->GetChild(1)->object()->GetComponent<Text>()->text,
            "the door is open");
  // The mute toggle keeps players' lines away on this client.
  ASSERT_TRUE(ChatManager::instance);
  At(host, "Canvas/Chat/ChatPanel/Mute")->GetComponent<Toggle>()->SetIsOn(true);
  EXPECT_TRUE(ChatManager::instance->noMessage);
}

class SceneScreensTest : public ::testing::Test {
 protected:
  World world;
  // Declared after the World on purpose: members are destroyed in reverse order, so the scope ends
  // while its World still exists.
  World::Scope scope{&world};

  /// Each object of `paths` lies inside the screen, tall enough for a finger and apart
  /// from the others, on windows of 16:9, 4:3 and 19.5:9.
  void ExpectOnEveryScreenApart(const std::vector<std::string>& paths) {
    // Two sizes for each shape, in the order 16:9, 4:3, 19.5:9. The layout is measured afresh for
    // each, and rects starts empty so that rectangles of different sizes are not compared.
    const int screens[][2] = {{1920, 1080}, {1280, 720},  {1024, 768},
                              {1440, 1080}, {2340, 1080}, {2532, 1170}};
    UISystem& ui = UISystem::Of(world);
    for (auto [w, h] : screens) {
      ui.SetScreenSize(w, h);
      std::vector<PixelRect> rects;
      for (const std::string& path : paths) {
        Object* o = At(world, path);
        ASSERT_TRUE(o && o->GetComponent<UIRect>()) << path;
        PixelRect r = UISystem::ScreenRectOf(*o->GetComponent<UIRect>());
        const std::string where = path + " at " + std::to_string(w) + "x" + std::to_string(h);
        EXPECT_GE(r.x, 0) << where;
        EXPECT_GE(r.y, 0) << where;
        // Half a pixel of slack for rounding at the right and top edges; the lower bounds allow
        // none.
        EXPECT_LE(r.xMax(), w + 0.5f) << where;
        EXPECT_LE(r.yMax(), h + 0.5f) << where;
        // The minimum grows with the window: 43.2 pixels at a height of 1080, 28.8 at 720.
        EXPECT_GE(r.height, h * 0.04f) << where << ": big enough for a finger";
        // Comparing with the earlier rectangles only still covers each pair once. One rectangle is
        // added per path, so rects[i] belongs to paths[i], which the message relies on.
        for (size_t i = 0; i < rects.size(); ++i)
          EXPECT_TRUE(r.Intersect(rects[i]).empty()) << where << " overlaps " << paths[i];
        rects.push_back(r);
      }
    }
  }

  /// The controls of the settings screens under `panel`, tab by tab.
  void ExpectSettingsFit(const std::string& panel) {
    const std::vector<std::string> bar = {panel + "/SoundTab", panel + "/GraphicsTab",
                                          panel + "/ControlsTab", panel + "/BackButton"};
    auto with = [&](std::vector<std::string> more) {
      std::vector<std::string> all = bar;
      for (const std::string& m : more) all.push_back(panel + "/" + m);
      return all;
    };
    ExpectOnEveryScreenApart(with({"Sound/Master", "Sound/Music", "Sound/Effects",
                                   "Sound/MusicVolume", "Sound/EffectsVolume"}));
    ExpectOnEveryScreenApart(
        with({"Graphics/FastestButton", "Graphics/FastButton", "Graphics/SimpleButton",
              "Graphics/GoodButton", "Graphics/BeautifulButton", "Graphics/FantasticButton",
              "Graphics/Resolutions", "Graphics/QualityPreset", "Graphics/AntiAliasing",
              "Graphics/TextureRes", "Graphics/Anisotropic", "Graphics/ShadowQuality",
              "Graphics/ShadowRes", "Graphics/FullScreen", "Graphics/VSync", "Graphics/ApplyButton",
              "Graphics/RevertButton"}));
    std::vector<std::string> keys = {"Controls/SaveKeys", "Controls/DefaultKeys"};
    for (const GameInput::Action& a : GameInput::kActions)
      keys.push_back(std::string("Controls/") + a.name + "Key");
    ExpectOnEveryScreenApart(with(keys));
  }

  /// The scene's key settings have one button per action of the game, with its default
  /// key, shown and in force while there is no bindings file.
  void ExpectEveryActionWithItsDefault() {
    GameInput* keys = GameInput::Key();
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->_input.size(), std::size(GameInput::kActions));
    for (const GameInput::Action& a : GameInput::kActions) {
      SCOPED_TRACE(a.name);
      InputComponent* button = keys->FindButton(a.name);
      ASSERT_TRUE(button);
      EXPECT_EQ(button->defaultKeyCode(), a.key);
      EXPECT_EQ(keys->FindKey(a.name), a.key);
      EXPECT_EQ(button->caption(), KeyName(a.key));
      EXPECT_EQ(GameInput::DefaultKey(a.name), a.key);
    }
  }
};

TEST_F(SceneScreensTest, EnterOpensTheChatForTypingAndEnterAgainSendsAndClosesIt) {
  UISystem::Of(world);  // the keyboard's way to the text fields, as a window has it
  LoadScene(world, "House");
  Object* panel = At(world, "Canvas/Chat/ChatPanel");
  auto* field = At(world, "Canvas/Chat/ChatPanel/Field")->GetComponent<InputField>();
  ASSERT_TRUE(panel && field);
  Input& input = world.input();
  auto key = [&](KeyCode k) {
    input.PushKey(k, true);
    world.Step(0.02f);
    input.PushKey(k, false);
    world.Step(0.02f);
  };
  key(KeyCode::Return);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(field->isFocused());
  // Typing is no play: E, Escape and Tab go into the line, not into the game.
  input.PushText("hello");
  key(KeyCode::Tab);
  key(KeyCode::Escape);
  EXPECT_FALSE(At(world, "Canvas/PauseMenu")->activeSelf());
  EXPECT_FALSE(At(world, "Canvas/TabMenu")->activeSelf());
  EXPECT_EQ(field->text, "hello");
  key(KeyCode::Return);
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(field->text, "") << "the line was sent";
  // Tab opens and closes the player list.
  key(KeyCode::Tab);
  EXPECT_TRUE(At(world, "Canvas/TabMenu")->activeSelf());
  key(KeyCode::Tab);
  EXPECT_FALSE(At(world, "Canvas/TabMenu")->activeSelf());
}

TEST_F(SceneScreensTest, EveryActionHasARebindingButtonWithItsDefaultKeyInBothScenes) {
  using K = KeyCode;
  // The keys desktop players expect.
  const std::pair<const char*, K> expected[] = {
      {"Forward", K::W},     {"Back", K::S},        {"Left", K::A},        {"Right", K::D},
      {"Run", K::LeftShift}, {"Crouch", K::C},      {"Use", K::E},         {"Drop", K::Q},
      {"Drive", K::Space},   {"Gas", K::LeftShift}, {"Emote1", K::Alpha1}, {"Emote2", K::Alpha2},
      {"Emote3", K::Alpha3}, {"Players", K::Tab},   {"Chat", K::Return},   {"Pause", K::Escape}};
  ASSERT_EQ(std::size(GameInput::kActions), std::size(expected));
  for (const auto& [name, key] : expected) EXPECT_EQ(GameInput::DefaultKey(name), key) << name;
  for (const char* scene : {"Menu", "House"}) {
    SCOPED_TRACE(scene);
    LoadScene(world, scene);
    ExpectEveryActionWithItsDefault();
  }
}

TEST_F(SceneScreensTest, TheMenusSettingsButtonOpensTheSettingsScreens) {
  LoadScene(world, "Menu");
  Object* panel = At(world, "Canvas/Settings/SettingsPanel");
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->activeSelf());
  // The screens' components are at work before the panel is ever opened.
  ASSERT_TRUE(GameInput::Key());
  EXPECT_EQ(GameInput::Key()->FindKey("Forward"), KeyCode::W);
  // The fallback of -1 tells a stored 1 apart from a preference that was not written.
  EXPECT_EQ(world.prefs().GetInt(Settings::kMaster, -1), 1);
  ASSERT_TRUE(Press(world, "Canvas/MainMenu/SettingsButton"));
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(At(world, "Canvas/Settings/SettingsPanel/Sound")->activeSelf());  // the first tab
  ASSERT_TRUE(Press(world, "Canvas/Settings/SettingsPanel/GraphicsTab"));
  EXPECT_FALSE(At(world, "Canvas/Settings/SettingsPanel/Sound")->activeSelf());
  EXPECT_TRUE(At(world, "Canvas/Settings/SettingsPanel/Graphics")->activeSelf());
  // The argument includes inactive objects, so the search does not depend on which tab is open.
  auto* options = world.FindObjectOfType<QualitySettingsMenu>(true);
  ASSERT_TRUE(options && options->qualityPreset);
  // One option for each of the six quality buttons on the graphics tab.
  EXPECT_EQ(options->qualityPreset->options.size(), 6u);
  ASSERT_TRUE(Press(world, "Canvas/Settings/SettingsPanel/Graphics/FastestButton"));
  EXPECT_EQ(options->qualityPreset->value, 3);  // the dropdown shows what it read when built
  ASSERT_TRUE(Press(world, "Canvas/Settings/SettingsPanel/BackButton"));
  EXPECT_FALSE(panel->activeSelf());
  // The panel is closed by now; its rectangles are measured all the same, so the check needs no
  // tab opened.
  ExpectSettingsFit("Canvas/Settings/SettingsPanel");
}

TEST_F(SceneScreensTest, ThePausePanelOpensTheSettingsAndTheKeysDriveTheStick) {
  LoadScene(world, "House");
  Object* panel = At(world, "Canvas/Settings/SettingsPanel");
  ASSERT_TRUE(panel);
  world.input().PushKey(KeyCode::Escape, true);
  world.Step(0.02f);
  ASSERT_TRUE(At(world, "Canvas/PauseMenu")->activeSelf());
  world.input().PushKey(KeyCode::Escape, false);
  world.Step(0.02f);
  ASSERT_TRUE(Press(world, "Canvas/PauseMenu/SettingsButton"));
  EXPECT_TRUE(panel->activeSelf());
  ExpectSettingsFit("Canvas/Settings/SettingsPanel");
  const std::vector<std::string> pause = {"Canvas/PauseMenu/Title",
                                          "Canvas/PauseMenu/ResumeButton",
                                          "Canvas/PauseMenu/SettingsButton",
                                          "Canvas/PauseMenu/MusicButton",
                                          "Canvas/PauseMenu/EffectsButton",
                                          "Canvas/PauseMenu/SensitivityCaption",
                                          "Canvas/PauseMenu/SensitivitySlider",
                                          "Canvas/PauseMenu/LeaveButton"};
  ExpectOnEveryScreenApart(pause);
  // The settings, drawn over the pause menu, hide all of it and take every click meant for it.
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{2532, 1170}}) {
    UISystem::Of(world).SetScreenSize(w, h);
    for (const std::string& path : pause) {
      PixelRect r = UISystem::ScreenRectOf(*At(world, path)->GetComponent<UIRect>());
      for (Vec2 p : {Vec2(r.x + 1, r.y + 1), Vec2(r.xMax() - 1, r.yMax() - 1)}) {
        Object* hit = UISystem::Of(world).Raycast(p);
        EXPECT_TRUE(hit && hit->transform()->IsChildOf(panel->transform()))
            << path << " at " << w << "x" << h << " is reached through the settings";
      }
    }
  }
  ExpectOnEveryScreenApart(
      {"Canvas/PlayersButton", "Canvas/ChatButton", "Canvas/SpectatorPanel/SpectatingLabel"});

  // The slider shows the look's stored sensitivity.
  ASSERT_TRUE(UIevent::instance && UIevent::instance->sensivitySlider);
  EXPECT_EQ(UIevent::instance->sensivitySlider->value, 250);
  EXPECT_EQ(UIevent::instance->buttonAnimator.size(), 6u);

  // Forward rebound to the up arrow in the controls tab moves the stick.
  ASSERT_TRUE(Press(world, "Canvas/Settings/SettingsPanel/ControlsTab"));
  ASSERT_TRUE(Press(world, "Canvas/Settings/SettingsPanel/Controls/ForwardKey"));
  world.input().PushKey(KeyCode::UpArrow, true);
  world.Step(0.02f);
  EXPECT_EQ(GameInput::Key()->FindKey("Forward"), KeyCode::UpArrow);
  world.input().PushKey(KeyCode::UpArrow, false);
  world.Step(0.02f);
  auto* stick = At(world, "Canvas/PlayablePanel/Joystick")->GetComponent<Joystick>();
  ASSERT_TRUE(stick->actionHook);
  EXPECT_TRUE(stick->actionHook("Forward") == false);
  world.input().PushKey(KeyCode::UpArrow, true);
  world.Step(0.02f);
  EXPECT_TRUE(stick->actionHook("Forward"));
  EXPECT_FALSE(stick->actionHook("Back"));
}

}  // namespace
}  // namespace hollow

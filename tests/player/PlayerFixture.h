#pragma once
// One offline client with a small level built to measure and the game's own Player
// template: a floor whose top is at y = -1 (a character's origin is the middle of its
// 2 m capsule, so it stands at y = 0), a low ceiling, a deep pit, and the screen
// controls the character looks for (joystick, run, crouch and drop buttons, the look
// area, the in-game screen with its jumpscare, hide button and slider, the chat).
//
// Level, seen from above (x right, z up):
//   low ceiling 2.2 m over the floor: x 4..8, z 4..8
//   ceiling 2.8 m over the floor:     x -8..-4, z 4..8
//   pit 20 m deep:                    x -4..4, z 20..24
//   a 1 m ledge drop:                 x 10..14, z 20..24 (floor at y = -2)

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/World.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"
#include "player/PlayerController.h"
#include "sim/SimNetwork.h"

namespace hollow::test {

inline constexpr float kFloorTop = -1;
inline constexpr Vec3 kOpen{0, 0, -4};  // nothing overhead
inline constexpr Vec3 kLow{6, 0, 6};    // under the 2.2 m ceiling
inline constexpr Vec3 kHigh{-6, 0, 6};  // under the 2.8 m ceiling
inline constexpr float kLowRoom = 2.2f;
inline constexpr float kHighRoom = 2.8f;
inline constexpr Vec3 kOverPit{0, 0, 22};    // 20 m of air below the floor level
inline constexpr Vec3 kOverStep{12, 0, 22};  // 1 m of air below the feet

/// The game's own template `name`.
inline std::string GameTemplate(const std::string& name) {
  std::ifstream in(std::string(HOLLOW_CONTENT_DIR) + "/templates/" + name + ".json");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline nlohmann::json Box(const std::string& name, Vec3 center, Vec3 size) {
  using nlohmann::json;
  return {{"name", name},
          {"position", json::array({center.x, center.y, center.z})},
          {"scale", json::array({size.x, size.y, size.z})},
          {"components", {{{"type", "BoxCollider"}}}}};
}

inline std::string LevelScene() {
  using nlohmann::json;
  auto ref = [](const std::string& id) { return json{{"ref", id}}; };
  auto rect = [](json anchor, json pos, json size) {
    return json{{"type", "UIRect"},
                {"fields",
                 {{"anchorMin", anchor},
                  {"anchorMax", anchor},
                  {"anchoredPosition", pos},
                  {"sizeDelta", size}}}};
  };
  json objects = json::array();
  objects.push_back(Box("Floor", {0, -1.5f, 0}, {60, 1, 36}));             // z -18..18
  objects.push_back(Box("FloorNorthWest", {-17, -1.5f, 22}, {26, 1, 8}));  // x -30..-4
  objects.push_back(Box("FloorNorth", {7, -1.5f, 22}, {6, 1, 8}));         // x 4..10
  objects.push_back(Box("FloorBelowStep", {20, -2.5f, 22}, {20, 1, 8}));   // x 10..30, top -2
  objects.push_back(Box("PitBottom", {0, -21.5f, 22}, {8, 1, 8}));
  objects.push_back(Box("LowCeiling", {6, kFloorTop + kLowRoom + 0.2f, 6}, {4, 0.4f, 4}));
  objects.push_back(Box("HighCeiling", {-6, kFloorTop + kHighRoom + 0.2f, 6}, {4, 0.4f, 4}));
  objects.push_back(Box("Wall", {20, kFloorTop + 1.5f, -6}, {6, 3, 1}));  // south face z -6.5

  json ui = {{"sensivitySlider", ref("slider")},
             {"jumpscares", {ref("jumpscare")}},
             {"hideableButton", ref("hideButton")}};
  json button = {{"type", "Button"}};
  objects.push_back(
      {{"name", "Canvas"},
       {"id", "canvas"},
       {"components", {{{"type", "Canvas"}}, {{"type", "UIevent"}, {"fields", ui}}}},
       {"children",
        {{{"name", "LookArea"},
          {"components",
           {{{"type", "UIRect"},
             {"fields", {{"anchorMin", {0.5, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}}},
            {{"type", "FixedTouchField"}}}}},
         {{"name", "Joystick"},
          {"components", {rect({0, 0}, {300, 300}, {360, 360}), {{"type", "Joystick"}}}}},
         {{"name", "RunButton"},
          {"components", {rect({1, 0}, {-200, 360}, {180, 180}), button}},
          {"children",
           {{{"name", "RunArrow"}, {"active", false}},
            {{"name", "Label"}},
            {{"name", "StaminaBar"}, {"components", {{{"type", "Image"}}}}}}}},
         {{"name", "CrouchButton"},
          {"components", {rect({1, 0}, {-200, 140}, {180, 180}), button}}},
         {{"name", "DropButton"}, {"components", {rect({1, 0}, {-420, 140}, {180, 180}), button}}},
         {{"name", "HideButton"},
          {"id", "hideButton"},
          {"components", {rect({1, 0}, {-420, 360}, {180, 180}), button}}},
         {{"name", "Slider"},
          {"id", "slider"},
          {"components",
           {rect({0, 1}, {260, -60}, {400, 40}),
            {{"type", "Slider"}, {"fields", {{"minValue", 50}, {"maxValue", 500}}}}}}},
         {{"name", "Jumpscare"}, {"id", "jumpscare"}, {"active", false}},
         {{"name", "ChatPanel"}, {"id", "chatPanel"}}}}});
  objects.push_back(
      {{"name", "Chat"},
       {"id", "chat"},
       {"components",
        {{{"type", "NetView"}, {"fields", {{"viewId", 5}}}},
         {{"type", "ChatManager"},
          {"fields",
           {{"Prefab", "ChatCard"}, {"PrefabParent", ref("chatPanel")}, {"PV", ref("chat")}}}}}}});
  return json{{"objects", objects}}.dump();
}

/// The content every player test uses: the level at scene index 0 and the templates.
inline void WriteContent(const sim::TempContent& content) {
  content.Write("scenes.json", R"({"scenes": [{"name": "Level", "file": "scenes/Level.json"}]})");
  content.Write("scenes/Level.json", LevelScene());
  content.Write("templates/Player.json", GameTemplate("Player"));
  content.Write("templates/ChatCard.json", R"({"objects": [{"name": "Card", "children": [
      {"name": "Sender", "components": [{"type": "Text"}]},
      {"name": "Line", "components": [{"type": "Text"}]}]}]})");
}

/// One client alone in an offline room, in the level. While it lives its World is the
/// current one.
class PlayerWorld {
 public:
  static constexpr float kFrame = 0.02f;  // one physics step per frame

  PlayerWorld()
      : world_((WriteContent(content_),
                std::make_unique<World>(WorldOptions{"solo", content_.path(), ""}))),
        scope_(world_.get()) {
    world_->scenes().LoadScene("Level");
    world_->Step(0);
    net::NetClient& c = net::NetClient::Of(*world_);
    c.SetNickname("Ayla");
    c.SetOfflineMode(true);
    c.CreateRoom("solo", {});
    world_->Step(0);
  }

  World& world() { return *world_; }
  Log& log() { return world_->log(); }

  /// The character, spawned at `at` (its origin, the middle of its capsule); its Start
  /// has run.
  PlayerController* Spawn(Vec3 at) {
    World::Scope scope(world_.get());
    Object* o = net::NetClient::Of(*world_).Instantiate("Player", at, math::Identity());
    if (!o) return nullptr;
    player_ = o->GetComponent<PlayerController>();
    world_->Step(0);
    return player_.get();
  }
  PlayerController* player() { return player_.get(); }
  CharacterController* capsule() { return player_->GetComponent<CharacterController>(); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_->Step(kFrame);
  }
  void Run(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }
  /// Steps until `done` or `seconds`; true when it held.
  bool Until(const std::function<bool()>& done, float seconds) {
    for (float t = 0; t < seconds; t += kFrame) {
      if (done()) return true;
      world_->Step(kFrame);
    }
    return done();
  }

  /// Holds the joystick forward (keyboard W feeds it) or lets it go.
  void Forward(bool held) { world_->input().PushKey(KeyCode::W, held); }
  Joystick* stick() { return world_->FindObjectOfType<Joystick>(true); }
  Button* button(const std::string& name) {
    for (Button* b : world_->FindObjectsOfType<Button>(true))
      if (b->name() == name) return b;
    return nullptr;
  }
  /// A scene object anywhere in the hierarchy, hidden ones included.
  Object* find(const std::string& name) {
    std::vector<Transform*> open(world_->roots().begin(), world_->roots().end());
    while (!open.empty()) {
      Transform* t = open.back();
      open.pop_back();
      if (t->object()->name() == name) return t->object();
      open.insert(open.end(), t->children().begin(), t->children().end());
    }
    return nullptr;
  }
  /// Clicks a screen button as the player's finger would.
  bool Click(const std::string& name) {
    World::Scope scope(world_.get());
    Button* b = button(name);
    return b && b->Click();
  }

 private:
  sim::TempContent content_;
  std::unique_ptr<World> world_;
  World::Scope scope_;  // game code called from a test runs in this World
  Ref<PlayerController> player_;
};

}  // namespace hollow::test

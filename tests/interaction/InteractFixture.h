#pragma once
// Rooms of one or more clients in the player tests' level, with usable things in
// front of the characters and the game's own item templates. Client 0 is the host.
// Characters stand at x = 3 * i, z = -4, looking north (+z):
//
//   door   (view 7)  x 0, z -2.6: hinged, wired to Openable and its sound
//   bed    (view 8)  x 3, z -2.6: a hiding place (State 2) with its get-out button
//   locker (view 9)  x 6, z -2.6: a usable thing that needs the "Cutter" item
//
// Items are spawned by the host as room objects ("Items/Key" and the rest).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "interaction/Cutter.h"
#include "interaction/Hideable.h"
#include "interaction/InteractMain.h"
#include "interaction/Interactable.h"
#include "platform/net/NetClient.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Text.h"
#include "player/PlayerFixture.h"
#include "sim/SimNetwork.h"

namespace hollow::test {

inline constexpr int32_t kDoorView = 7;
inline constexpr int32_t kBedView = 8;
inline constexpr int32_t kLockerView = 9;
inline constexpr Vec3 kBedIn{3, 0.2f, -1.9f};
inline constexpr Vec3 kBedOut{4.5f, 0, -3.2f};

/// Entries of `log` that read exactly `text`.
inline size_t LinesOf(const Log& log, const std::string& text) {
  size_t n = 0;
  for (const LogEntry& e : log.entries()) n += e.text == text;
  return n;
}

/// Entries of `log` that contain `part`.
inline size_t LinesWith(const Log& log, const std::string& part) {
  size_t n = 0;
  for (const LogEntry& e : log.entries()) n += e.text.find(part) != std::string::npos;
  return n;
}

inline nlohmann::json Call(const std::string& target, const std::string& component,
                           const std::string& operation) {
  return {{"target", target}, {"component", component}, {"operation", operation}};
}

/// The level of the player tests with the door, the bed, the locker and the aiming
/// screen objects.
inline std::string InteractLevel() {
  using nlohmann::json;
  json scene = json::parse(LevelScene());
  auto ref = [](const std::string& id) { return json{{"ref", id}}; };
  auto box = [](json size) { return json{{"type", "BoxCollider"}, {"fields", {{"size", size}}}}; };
  json kinematic = {{"type", "Rigidbody"},
                    {"fields", {{"isKinematic", true}, {"useGravity", false}}}};
  json& objects = scene["objects"];

  json leaf = {{"name", "Leaf"},
               {"id", "leaf"},
               {"tag", "Interact"},
               {"layer", 11},
               {"position", {0.5, 0.1, 0}},
               {"components",
                {{{"type", "NetView"}, {"fields", {{"viewId", kDoorView}}}},
                 box({1, 2.2, 0.05}),
                 kinematic,
                 {{"type", "AudioSource"}, {"fields", {{"playOnAwake", false}}}},
                 {{"type", "Interactable"},
                  {"fields",
                   {{"_UseHand", true},
                    {"_TipText", "It will not move"},
                    {"anim", ref("hinge")},
                    {"source", ref("leaf")},
                    {"openClip", {"door_creak"}},
                    {"closeClip", {"door_creak"}},
                    {"_OnInteract",
                     {Call("leaf", "Interactable", "Openable"),
                      Call("leaf", "Interactable", "PlayOpeningSound")}}}}}}}};
  objects.push_back(
      {{"name", "Door"},
       {"id", "hinge"},
       {"position", {-0.5, 0, -2.6}},
       {"components",
        {{{"type", "Animator"}},
         {{"type", "DoorSwing"}, {"fields", {{"anim", ref("hinge")}, {"leaf", ref("leaf")}}}}}},
       {"children", {leaf}}});

  objects.push_back({{"name", "Bed"},
                     {"id", "bed"},
                     {"tag", "Interact"},
                     {"position", {3, 0, -2.6}},
                     {"components",
                      {{{"type", "NetView"}, {"fields", {{"viewId", kBedView}}}},
                       box({1, 2, 0.2}),
                       {{"type", "Hideable"},
                        {"fields",
                         {{"_UseHand", true},
                          {"_TipText", "Somebody is in there"},
                          {"hidePosition", ref("bedIn")},
                          {"outPosition", ref("bedOut")},
                          {"State", 2},
                          {"PV", ref("bed")},
                          {"button", ref("hideButton")},
                          {"_OnInteract", {Call("bed", "Hideable", "ChangeInteract")}}}}}}},
                     {"children",
                      {{{"name", "In"}, {"id", "bedIn"}, {"position", {0, 0.2, 0.7}}},
                       {{"name", "Out"}, {"id", "bedOut"}, {"position", {1.5, 0, -0.6}}}}}});

  objects.push_back(
      {{"name", "Locker"},
       {"id", "locker"},
       {"tag", "Interact"},
       {"position", {6, 0, -2.6}},
       {"components",
        {{{"type", "NetView"}, {"fields", {{"viewId", kLockerView}}}},
         box({1, 2, 0.2}),
         {{"type", "Interactable"},
          {"fields",
           {{"_Classname", "Cutter"}, {"_TipText", "The chain holds"}, {"_Destroy", true}}}}}}});

  for (json& o : objects) {
    if (o["name"] != "Canvas") continue;
    auto rect = [](json size) {
      return json{{"type", "UIRect"}, {"fields", {{"sizeDelta", size}}}};
    };
    o["children"].push_back({{"name", "InteractButton"},
                             {"components",
                              {{{"type", "UIRect"},
                                {"fields",
                                 {{"anchorMin", {1, 0}},
                                  {"anchorMax", {1, 0}},
                                  {"anchoredPosition", {-200, 600}},
                                  {"sizeDelta", {180, 180}}}}},
                               {{"type", "Image"}},
                               {{"type", "EventTrigger"}}}}});
    o["children"].push_back(
        {{"name", "TipText"}, {"components", {rect({800, 60}), {{"type", "Text"}}}}});
    o["children"].push_back(
        {{"name", "Cursor"},
         {"components",
          {rect({10, 10}), {{"type", "Image"}, {"fields", {{"raycastTarget", false}}}}}}});
    o["children"].push_back(
        {{"name", "Cursor2"},
         {"components",
          {rect({30, 30}), {{"type", "Image"}, {"fields", {{"raycastTarget", false}}}}}}});
  }
  return scene.dump();
}

/// The player tests' content with the interaction level and the game's item templates.
inline void WriteInteractContent(const sim::TempContent& content) {
  WriteContent(content);
  content.Write("scenes/Level.json", InteractLevel());
  for (const char* item : {"Key", "Cutter", "Saw", "Wrench"})
    content.Write(std::string("templates/Items/") + item + ".json",
                  GameTemplate(std::string("Items/") + item));
}

/// Presses "InteractButton" on client `w` as a finger would.
inline void PressInteract(World& w) {
  World::Scope scope(&w);
  for (EventTrigger* t : w.FindObjectsOfType<EventTrigger>(true))
    if (t->name() == "InteractButton") t->OnPointer(PointerEvent::Down, PointerEventData{});
}

/// Clients in one room in the interaction level, each with its own character.
class InteractRoom {
 public:
  /// `level` replaces the interaction level (a test's own additions to it).
  explicit InteractRoom(int clients, int joined = -1, const std::string& level = {})
      : total_(clients) {
    WriteInteractContent(content_);
    if (!level.empty()) content_.Write("scenes/Level.json", level);
    net_ = std::make_unique<sim::SimNetwork>(clients, content_.path());
    if (joined < 0) joined = clients;
    EXPECT_TRUE(net_->CreateRoom(0, "r"));
    net_->client(0).LoadLevel(0);
    net_->StepUntil([&] { return world(0).Find("Door") != nullptr; });
    own_.resize(static_cast<size_t>(clients));
    Enter(0);
    for (int i = 1; i < joined; ++i) JoinLate(i);
  }

  /// Client `i` joins now, loads the level and makes its character.
  void JoinLate(int i) {
    EXPECT_TRUE(net_->Join(i, "r"));
    net_->StepUntil([&] { return world(i).Find("Door") != nullptr; });
    Enter(i);
  }

  sim::SimNetwork& net() { return *net_; }
  World& world(int i) { return net_->world(i); }
  net::NetClient& client(int i) { return net_->client(i); }
  Log& log(int i) { return world(i).log(); }
  void Run(float seconds) { net_->Step(static_cast<int>(seconds / 0.02f + 0.5f)); }
  bool Until(const std::function<bool()>& done, float seconds = 3) {
    return net_->StepUntil(done, seconds);
  }

  PlayerController* own(int i) { return own_.at(static_cast<size_t>(i)).get(); }
  int32_t characterView(int i) { return own(i) ? own(i)->PV->viewId : 0; }
  /// Client `observer`'s copy of client `owner`'s character.
  Object* character(int observer, int owner) {
    if (!own(owner)) return nullptr;
    net::NetView* v = client(observer).GetView(characterView(owner));
    return v ? v->object() : nullptr;
  }
  InteractMain* driver(int i) { return own(i)->GetComponent<InteractMain>(); }
  Hand* hand(int i) { return own(i)->handInteract.get(); }
  Interactable* door(int i) { return Usable<Interactable>(i, kDoorView); }
  Interactable* locker(int i) { return Usable<Interactable>(i, kLockerView); }
  Hideable* bed(int i) { return Usable<Hideable>(i, kBedView); }
  template <class T>
  T* Usable(int i, int32_t view) {
    net::NetView* v = client(i).GetView(view);
    return v ? v->GetComponent<T>() : nullptr;
  }
  /// Client `i`'s copy of the item with view id `view`; nullptr when it has none.
  Cutter* item(int i, int32_t view) { return Usable<Cutter>(i, view); }

  /// The host spawns the item template `name` at `at`; its view id.
  int32_t Spawn(const std::string& name, Vec3 at) {
    World::Scope scope(&world(0));
    Object* o = client(0).InstantiateRoomObject("Items/" + name, at, math::Identity());
    if (!o)
      for (const LogEntry& e : log(0).entries()) ADD_FAILURE() << e.text;
    return o ? o->GetComponent<net::NetView>()->viewId : 0;
  }

  /// Puts client `i`'s character at `at`, looking along +z (or at `yaw` degrees).
  void Place(int i, Vec3 at, float yaw = 0) {
    own(i)->transform()->SetPositionAndRotation(at, math::Euler(0, yaw, 0));
  }
  /// Turns client `i`'s character and camera so the aim ray goes through `target`.
  void AimAt(int i, Vec3 target) {
    PlayerController* pc = own(i);
    // The camera sits in front of the body's axis, so turning moves it: aim twice.
    for (int pass = 0; pass < 2; ++pass) {
      Vec3 d = target - pc->cameraTransform->position();
      float yaw = std::atan2(d.x, d.z) * math::kRad2Deg;
      float pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * math::kRad2Deg;
      Place(i, pc->transform()->position(), yaw);
      Pitch(i, pitch);
    }
  }
  /// Tilts client `i`'s camera down by `pitch` degrees.
  void Pitch(int i, float pitch) { own(i)->cameraTransform->setLocalEulerAngles({pitch, 0, 0}); }

 private:
  void Enter(int i) {
    World::Scope scope(&world(i));
    Object* o = client(i).Instantiate("Player", {3.0f * i, 0, -4}, math::Identity());
    own_[static_cast<size_t>(i)] = o ? o->GetComponent<PlayerController>() : nullptr;
    net_->StepUntil([&] {
      for (int k = 0; k < total_; ++k)
        if (client(k).inRoom() &&
            world(k).FindGameObjectsWithTag("Player").size() != static_cast<size_t>(PlayersIn()))
          return false;
      return true;
    });
    net_->Step(3);
  }
  int PlayersIn() {
    int n = 0;
    for (int k = 0; k < total_; ++k) n += own_[static_cast<size_t>(k)] ? 1 : 0;
    return n;
  }

  int total_;
  sim::TempContent content_;
  std::unique_ptr<sim::SimNetwork> net_;
  std::vector<Ref<PlayerController>> own_;
};

}  // namespace hollow::test

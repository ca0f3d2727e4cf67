#pragma once
// A match on the sim harness: a content folder with the game's Player and Enemy
// templates and a map scene built to measure (days of spawn data, points per day,
// tab list or not), a host that creates the room with the five keys and loads the
// map, guests that join before or during the match, and helpers to kill players the
// way their death plays out on every client.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/SceneManager.h"
#include "platform/net/NetClient.h"
#include "session/Actions.h"
#include "session/GameManager.h"
#include "session/PlayerManager.h"
#include "session/vocabulary.h"
#include "sim/SimNetwork.h"

namespace hollow::test {

inline constexpr int kMapScene = 2;

struct MapOptions {
  int days = 5;    ///< entries of player spawn data
  int points = 4;  ///< spawn points per entry
  int maxDay = 5;
  bool tabList = true;
  int judges = 1;
  int gamemod = 0;  ///< the director's mode as the scene sets it
};

/// Player spawn point `p` of day `d` (from 1) sits at (10p, 0, 100d).
inline Vec3 PlayerPoint(int d, int p) {
  return {10.0f * p, 0, 100.0f * d};
}
/// The monster's spawn point of day `d` (from 1) sits at (0, 0, -100d).
inline Vec3 MonsterPoint(int d) {
  return {0, 0, -100.0f * d};
}

inline std::string MapScene(const MapOptions& o) {
  using nlohmann::json;
  auto ref = [](const std::string& id) { return json{{"ref", id}}; };
  auto vec = [](Vec3 v) { return json::array({v.x, v.y, v.z}); };
  json objects = json::array();

  json spawnEntries = json::array(), dayRefs = json::array();
  for (int d = 1; d <= o.days; ++d) {
    json points = json::array(), pointRefs = json::array();
    for (int p = 0; p < o.points; ++p) {
      std::string id = "d" + std::to_string(d) + "p" + std::to_string(p);
      points.push_back({{"name", "Spawn" + std::to_string(p)},
                        {"id", id},
                        {"position", vec(PlayerPoint(d, p))}});
      pointRefs.push_back(ref(id));
    }
    std::string id = "day" + std::to_string(d);
    spawnEntries.push_back(
        {{"name", "Day" + std::to_string(d)},
         {"id", id},
         {"components",
          {{{"type", "DayTransforms"}, {"fields", {{"dayID", d}, {"spawnPoints", pointRefs}}}}}},
         {"children", points}});
    dayRefs.push_back(ref(id));
  }
  json monsterPoints = json::array(), monsterRefs = json::array();
  for (int d = 1; d <= 5; ++d) {
    std::string id = "m" + std::to_string(d);
    monsterPoints.push_back(
        {{"name", "MonsterSpawn"}, {"id", id}, {"position", vec(MonsterPoint(d))}});
    monsterRefs.push_back(ref(id));
  }

  json director = {{"maxDay", o.maxDay},
                   {"playerSpawnPoints", dayRefs},
                   {"PV", ref("director")},
                   {"uıEvents", ref("canvas")},
                   {"cinematicCameraAnimator", ref("cinematic")},
                   {"loadingPage", ref("loading")},
                   {"loseUI", ref("lose")},
                   {"winUI", ref("win")},
                   {"countDownLoseText", ref("loseText")},
                   {"countDownWinText", ref("winText")},
                   {"enemyManager", ref("enemies")},
                   {"hide", {ref("bed")}},
                   {"gamemod", o.gamemod}};
  if (o.tabList) {
    director["tabList"] = ref("tabList");
    director["tabPrefab"] = "TabRow";
  }
  objects.push_back({{"name", "PlayerManager"},
                     {"id", "director"},
                     {"components",
                      {{{"type", "NetView"}, {"fields", {{"viewId", 1}}}},
                       {{"type", "PlayerManager"}, {"fields", director}}}}});
  for (int j = 0; j < o.judges; ++j)
    objects.push_back(
        {{"name", "GameManager"},
         {"id", "judge" + std::to_string(j)},
         {"components",
          {{{"type", "NetView"}, {"fields", {{"viewId", 2 + 10 * j}}}},
           {{"type", "GameManager"},
            {"fields",
             {{"PV", ref("judge" + std::to_string(j))}, {"manager", ref("director")}}}}}}});
  objects.push_back({{"name", "EnemyManager"},
                     {"id", "enemies"},
                     {"components",
                      {{{"type", "NetView"}, {"fields", {{"viewId", 3}}}},
                       {{"type", "EnemyManager"},
                        {"fields",
                         {{"daySpawnPoints", monsterRefs},
                          {"patrolPoints", {ref("m1"), ref("m2")}},
                          {"PV", ref("enemies")}}}}}}});
  objects.push_back({{"name", "Cinematic"},
                     {"id", "cinematic"},
                     {"components", {{{"type", "Camera"}}, {{"type", "Animator"}}}}});
  objects.push_back({{"name", "Bed"},
                     {"id", "bed"},
                     {"components",
                      {{{"type", "NetView"}, {"fields", {{"viewId", 4}}}},
                       {{"type", "Hideable"}, {"fields", {{"PV", ref("bed")}}}}}}});
  objects.push_back({{"name", "PlayerSpawnPoints"}, {"children", spawnEntries}});
  objects.push_back({{"name", "MonsterSpawnPoints"}, {"children", monsterPoints}});
  json screen = {{"SpectatorMod", {ref("spectating")}}, {"PlayableMod", {ref("playing")}}};
  objects.push_back(
      {{"name", "Canvas"},
       {"id", "canvas"},
       {"components", {{{"type", "UIevent"}, {"fields", screen}}}},
       {"children",
        {{{"name", "Spectating"}, {"id", "spectating"}, {"active", false}},
         {{"name", "Playing"}, {"id", "playing"}, {"active", false}},
         {{"name", "TabList"}, {"id", "tabList"}},
         {{"name", "Loading"}, {"id", "loading"}, {"active", false}},
         {{"name", "Lose"},
          {"id", "lose"},
          {"active", false},
          {"children",
           {{{"name", "Text"}, {"id", "loseText"}, {"components", {{{"type", "Text"}}}}}}}},
         {{"name", "Win"},
          {"id", "win"},
          {"active", false},
          {"children",
           {{{"name", "Text"}, {"id", "winText"}, {"components", {{{"type", "Text"}}}}}}}}}}});
  return json{{"objects", objects}}.dump();
}

/// The game's own content file `relative`, as the content folder holds it.
inline std::string GameContent(const std::string& relative) {
  std::ifstream in(std::string(HOLLOW_CONTENT_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The game's own template `name`, as the content folder holds it.
inline std::string GameTemplate(const std::string& name) {
  return GameContent("templates/" + name + ".json");
}

/// The game's skin catalogue and skin bodies: a player with "PlayerSkin" wears one.
inline void WriteSkins(const sim::TempContent& content) {
  content.Write("skins.json", GameContent("skins.json"));
  for (const auto& e :
       std::filesystem::directory_iterator(std::string(HOLLOW_CONTENT_DIR) + "/templates/Skins")) {
    const std::string file = "templates/Skins/" + e.path().filename().string();
    content.Write(file, GameContent(file));
  }
}

class Match {
 public:
  explicit Match(int clients, const MapOptions& map = {}) {
    content_.Write("scenes.json", R"({"scenes": [
      {"name": "Lobby", "file": "scenes/Lobby.json"},
      {"name": "Menu", "file": "scenes/Menu.json"},
      {"name": "Map", "file": "scenes/Map.json"}]})");
    content_.Write("scenes/Lobby.json", R"({"objects": [{"name": "Lobby"}]})");
    content_.Write("scenes/Menu.json", R"({"objects": [{"name": "Menu"}]})");
    content_.Write("scenes/Map.json", MapScene(map));
    content_.Write("templates/Player.json", GameTemplate("Player"));
    content_.Write("templates/Enemy.json", GameTemplate("Enemy"));
    WriteSkins(content_);
    content_.Write("templates/TabRow.json", R"({"objects": [{"name": "Row", "children": [
      {"name": "Label", "components": [{"type": "Text"}]}]}]})");
    net_ = std::make_unique<sim::SimNetwork>(clients, content_.path());
  }

  sim::SimNetwork& net() { return *net_; }
  World& world(int i) { return net_->world(i); }
  net::NetClient& client(int i) { return net_->client(i); }
  Log& log(int i) { return world(i).log(); }
  double time(int i = 0) { return world(i).time().time; }

  /// Client 0 creates the room with the five keys.
  void Host(int mode, int maxPlayers = 4) {
    net::RoomOptions o;
    o.maxPlayers = maxPlayers;
    o.customProperties = {{"map", Value(0)},
                          {"password", Value("")},
                          {"private", Value(false)},
                          {"GameStarted", Value(false)},
                          {"mode", Value(mode)}};
    for (auto k : session::kLobbyKeys) o.lobbyKeys.emplace_back(k);
    ASSERT_TRUE(net_->CreateRoom(0, "r", o));
  }
  /// The host loads the map; everybody in the room follows.
  void Start() { client(0).LoadLevel(kMapScene); }
  /// Client `i` joins the room (and follows its scene once the host has loaded one).
  void Join(int i) { ASSERT_TRUE(net_->Join(i, "r")); }

  PlayerManager* director(int i) { return world(i).FindObjectOfType<PlayerManager>(); }
  GameManager* judge(int i) { return world(i).FindObjectOfType<GameManager>(); }

  /// Steps until the host's day routine has begun day `day`; false on a timeout.
  bool UntilDayStarts(int day, float seconds = 30) {
    return net_->StepUntil(
        [&] {
          PlayerManager* d = director(0);
          return d && d->currentDay >= day;
        },
        seconds);
  }
  /// Steps until the host has begun day `day` and every client reads "GameStarted" false.
  bool UntilNextDay(int day, float seconds = 30) {
    if (!UntilDayStarts(day, seconds)) return false;
    for (int i = 0; i < net_->size(); ++i)
      if (client(i).inRoom() && !UntilGameStarted(i, false, 2)) return false;
    return true;
  }
  /// Steps until "GameStarted" reads `value` on client `i`.
  bool UntilGameStarted(int i, bool value, float seconds = 30) {
    return net_->StepUntil(
        [&] {
          auto v = session::ReadRoomProperty<bool>(client(i), session::keys::GameStarted);
          return v && *v == value;
        },
        seconds);
  }
  bool UntilLog(int i, const std::string& text, size_t count = 1, float seconds = 30) {
    return net_->StepUntil([&] { return log(i).Count(text) >= count; }, seconds);
  }

  /// Steps until the host's clock reads `t`.
  void UntilTime(double t) {
    net_->StepUntil([&] { return time() + 1e-6 >= t; }, static_cast<float>(t - time()) + 1);
  }
  /// Runs `seconds` of game time.
  void Run(double seconds) { UntilTime(time() + seconds); }

  /// The texts of the tab list's rows on client `i`, in order.
  std::vector<std::string> TabRows(int i) {
    std::vector<std::string> rows;
    Object* list = world(i).Find("Canvas/TabList");
    if (!list) return rows;
    for (Transform* row : list->transform()->children()) {
      if (row->object()->destroying()) continue;
      Text* text = row->object()->GetComponentInChildren<Text>(true);
      rows.push_back(text ? text->text : "<no text>");
    }
    return rows;
  }

  /// The player's own client writes "isLive" (the moment of death).
  void SetLive(int i, bool live) {
    World::Scope scope(&world(i));
    session::SetLocalPlayerProperty(client(i), session::keys::isLive, live);
  }
  /// A death's body routine ends on every client: `onDeathAction` everywhere.
  void DeathPlayedOut() {
    for (int i = 0; i < net_->size(); ++i) {
      World::Scope scope(&world(i));
      Actions::onDeathAction.Invoke();
    }
  }
  /// Kills every listed player: "isLive" false, the body gone (its owner destroys it
  /// over the network), then the deaths play out everywhere.
  void KillAll(std::initializer_list<int> players) {
    for (int i : players) {
      SetLive(i, false);
      if (Object* body = OwnCharacter(i)) client(i).Destroy(body);
    }
    net_->Step(5);
    DeathPlayedOut();
  }

  /// Characters in client `i`'s scene; `mine` only the one it owns.
  std::vector<Object*> Characters(int i, bool mineOnly = false) {
    std::vector<Object*> out;
    for (Object* o : world(i).FindGameObjectsWithTag("Player")) {
      if (o->destroying()) continue;
      auto* view = o->GetComponent<net::NetView>();
      if (!mineOnly || (view && view->isMine())) out.push_back(o);
    }
    return out;
  }
  Object* OwnCharacter(int i) {
    auto mine = Characters(i, true);
    return mine.size() == 1 ? mine.front() : nullptr;
  }

  std::optional<bool> IsLive(int observer, int player) {
    const net::PlayerInfo* p = client(observer).player(client(player).localActor());
    if (!p) return std::nullopt;
    return session::ReadProperty<bool>(p->properties, session::keys::isLive);
  }

 private:
  sim::TempContent content_;
  std::unique_ptr<sim::SimNetwork> net_;
};

inline bool Near(Vec3 a, Vec3 b) {
  return math::Distance(a, b) < 1e-3f;
}

}  // namespace hollow::test

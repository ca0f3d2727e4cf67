/*
 * Tests MapChecker by breaking a good map in one place at a time and comparing the lines it
 * reports. A test reads the small fixture map as JSON, edits it in memory through ById, Fields and
 * Remove, and hands it to CheckMap, which writes a temporary file, runs the checker and turns its
 * problems into text. The unchanged fixture must give no line, so whatever a broken copy reports
 * comes from the edit. Separate tests cover an item template the aim ray misses, the House map,
 * and names that are errors instead of problems.
 */
#include "tools/MapChecker.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace hollow {
namespace {

using nlohmann::json;

// Built from the path fixed at build time, so changing the environment variable of the same name
// does not move the fixture.
const std::string kFixture =
    std::string(HOLLOW_CONTENT_DIR) + "/../tests/tools/fixtures/SmallMap.json";

json ReadFixture() {
  std::ifstream in(kFixture);
  return json::parse(in);
}

// The object of scene id `id` anywhere in the fixture.
json& ById(json& objects, const std::string& id) {
  // Searches depth first and returns a reference, so that callers edit the map itself. An object
  // without an id reads as an empty string and does not match a named id.
  for (json& o : objects) {
    if (o.value("id", "") == id) return o;
    if (o.contains("children"))
      if (json* found = &ById(o["children"], id); !found->is_null()) return *found;
  }
  // A miss gives this shared null. It is reset on each miss because a caller may have written
  // fields into it through the reference.
  static json none;
  none = nullptr;
  return none;
}

// The fields of the first component of `type` on the object `id`.
json& Fields(json& map, const std::string& id, const std::string& type) {
  for (json& c : ById(map["objects"], id)["components"])
    if (c["type"] == type) return c["fields"];
  // Throwing makes a mistyped id or component type fail the test at once, where a silent null
  // would take the edit and leave the map unchanged.
  throw std::runtime_error("no " + type + " on " + id);
}

// Takes the root objects of these names out of the fixture.
void Remove(json& map, std::initializer_list<const char*> names) {
  json& objects = map["objects"];
  // Compares root names only; children leave with their parent. After an erase the next object
  // moves into slot i, hence i--. At i = 0 the unsigned index wraps round and the loop's ++i
  // brings it back to 0.
  for (const char* name : names)
    for (size_t i = 0; i < objects.size(); ++i)
      if (objects[i]["name"] == name) objects.erase(i--);
}

// Writes `map` beside the test and checks it.
std::vector<std::string> CheckMap(const json& map) {
  // The process id keeps test processes running side by side from overwriting each other's file.
  // Within one process the tests run in turn and can reuse the name.
  std::string path =
      std::filesystem::temp_directory_path() / ("mapcheck-" + std::to_string(getpid()) + ".json");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Check opens it.
  std::ofstream(path) << map.dump();
  std::string error;
  auto problems = MapChecker::Check(path, error);
  std::filesystem::remove(path);
  EXPECT_TRUE(problems) << error;
  // When the map could not be checked at all, the list stays empty, but the expectation above has
  // then already failed the test.
  std::vector<std::string> lines;
  if (problems)
    for (const auto& p : *problems) lines.push_back(MapChecker::Line(p));
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += "  " + l + "\n";
  return out;
}

const json kIsland = json::array({30, 3, 0});  // a platform no walk from the floor gets to

TEST(MapCheckerTest, TheSmallMapAsItIsHasNoProblem) {
  auto lines = CheckMap(ReadFixture());
  EXPECT_TRUE(lines.empty()) << Joined(lines);
}

TEST(MapCheckerTest, EachFaultOfTheSmallMapGivesItsLine) {
  // One row per fault: `make` edits a fresh copy of the fixture. One edit may have consequences of
  // its own: with the key's id list set to {9}, which no spawn point has, the key is not placed,
  // so the bike lacks it too and two lines are due.
  struct Fault {
    const char* name;
    std::function<void(json&)> make;
    std::vector<std::string> lines;  // every line it gives, in order
  } faults[] = {
      {"spawn off the mesh",
       [](json& m) {
         // Far enough along z to leave the navigation mesh, unlike the island, which is on the
         // mesh but cut off from the floor.
         ById(m["objects"], "spawn3")["position"] = {0, 0, 40};
       },
       {"Director/Day1/Spawn3: the spawn point of day 1, player 3, is not on the navigation mesh"}},
      {"too few spawn points",
       [](json& m) { Fields(m, "day1", "DayTransforms")["spawnPoints"].erase(3); },
       {"Director/Day1: day 1 has 3 spawn points; a room holds up to 4 players"}},
      {"spawn on the island",
       [](json& m) { ById(m["objects"], "spawn2")["position"] = kIsland; },
       {"Director/Day1/Spawn2: the spawn point of day 1, player 2, cannot be reached from the "
        "first player spawn"}},
      {"a day without spawn data or a monster",
       [](json& m) { Fields(m, "director", "PlayerManager")["maxDay"] = 2; },
       {"Director: playerSpawnPoints has no entry for day 2",
        "Enemies: daySpawnPoints has no point for day 2"}},
      {"monster spawn unreachable",
       [](json& m) { ById(m["objects"], "monster1")["position"] = kIsland; },
       {"Enemies/MonsterSpawn: the monster's spawn point of day 1 cannot be reached from the "
        "player spawns"}},
      {"patrol point unreachable",
       [](json& m) { ById(m["objects"], "patrolB")["position"] = kIsland; },
       {"Enemies/PatrolB: patrol point cannot be reached from the player spawns"}},
      {"too few patrol points to pick from",
       [](json& m) { Fields(m, "enemies", "EnemyManager")["patrolPoints"].erase(0); },
       {"Enemies: has 3 patrol points; the monster skips its last 3, so it needs more than "
        "that"}},
      {"a chaser's waypoint unreachable",
       [](json& m) {
         // nlohmann::json makes an object of a brace list whose entries are pairs starting with a
         // string. The additional braces round the component, the target and the child therefore
         // make arrays of one object each. The target refers to the child by its id, "way".
         m["objects"].push_back(
             {{"name", "Chaser"},
              {"components",
               {{{"type", "EnemyAI"}, {"fields", {{"Targets", {{{"ref", "way"}}}}}}}}},
              {"children", {{{"name", "Waypoint"}, {"id", "way"}, {"position", kIsland}}}}});
       },
       {"Chaser/Waypoint: the chaser's waypoint cannot be reached from the player spawns"}},
      {"hiding exit far from anywhere",
       [](json& m) {
         ById(m["objects"], "wardrobeOut")["position"] = {22, 3, -8};
       },
       {"Wardrobe: the exit point Wardrobe/Out is not within 6.0 m of a spot reachable from the "
        "player spawns"}},
      {"hiding place the director does not know",
       [](json& m) { Fields(m, "director", "PlayerManager").erase("hide"); },
       {"Wardrobe: the hiding place is not in PlayerManager.hide: a new day never frees it"}},
      {"hiding place without exit",
       [](json& m) { Fields(m, "wardrobe", "Hideable").erase("outPosition"); },
       {"Wardrobe: hiding place has no exit point (outPosition)"}},
      {"item id without a point",
       [](json& m) { Fields(m, "itemKey", "Item")["id"] = {9}; },
       {"ItemSpawnerItems/Item_Key: item \"Key\" may use spawn point id 9, which no spawn point "
        "has",
        "Bike: the bike needs the item \"Key\", which no ItemSpawner places"}},
      {"too few points for the items",
       [](json& m) { Fields(m, "itemWrench", "Item")["id"] = {3}; },
       {"ItemSpawnerItems/Item_Wrench: item \"Wrench\" can be left out: the items placed before "
        "it may take all of its spawn points"}},
      {"item without a template",
       [](json& m) { Fields(m, "itemSaw", "Item")["itemName"] = "Crowbar"; },
       {"ItemSpawnerItems/Item_Saw: item \"Crowbar\" has no loadable template Items/Crowbar",
        "MainDoor/Plank: its use needs the item \"Saw\", which no ItemSpawner places"}},
      {"a use whose item is not placed",
       [](json& m) { Fields(m, "chain", "Interactable")["_Classname"] = "Pliers"; },
       {"MainDoor/Chain: its use needs the item \"Pliers\", which no ItemSpawner places"}},
      {"an item placed out of reach",
       [](json& m) {
         ById(m["objects"], "point1")["position"] = {30, 3.5, 0};
       },
       {"ItemSpawner/SpawnPoint_1: the item \"Key\" may be placed here, out of reach"}},
      {"bike key not placed",
       [](json& m) { Fields(m, "bike", "Bike")["_Classname"] = "Crowbar"; },
       {"Bike: the bike needs the item \"Crowbar\", which no ItemSpawner places"}},
      {"bike unreachable",
       [](json& m) {
         // Bike/Out and Bike/Wheel are children placed relative to the bike, so they move with it
         // and give a line each.
         ById(m["objects"], "bike")["position"] = {30, 3, 0};
       },
       {"Bike: the bike cannot be reached to get on",
        "Bike/Out: the bike's get-off point cannot be reached from the player spawns",
        "Bike/Wheel: the bike part cannot be reached to mend it"}},
      {"bike without a seat",
       [](json& m) { Fields(m, "bike", "Bike").erase("sitPos"); },
       {"Bike: the bike has no sitPos"}},
      {"bike part never mended",
       [](json& m) { Fields(m, "bikePart", "Interactable").erase("_OnInteract"); },
       {"Bike/Wheel: the bike part stays usable once mended: the bike never counts as repaired"}},
      {"riding off wins nothing",
       [](json& m) { Fields(m, "bike", "EscapeRide").erase("onRideEnd"); },
       {"Bike: nothing calls Bike.FinishGame: riding off wins nothing"}},
      {"the gas button does nothing",
       [](json& m) { Fields(m, "gas", "Button").erase("onClick"); },
       {"GasButton: nothing calls Bike.StartGas: the bike never rides off"}},
      {"nothing pours fuel",
       [](json& m) { Fields(m, "drum", "Interactable").erase("_OnPointerEnter"); },
       {"Bike: nothing fills the bike's tank: no FuelTank pours into Bike/Tank when it is used"}},
      {"a tank that never fills",
       [](json& m) { Fields(m, "bikeTank", "Fuel")["fuelingSpeed"] = 0; },
       {"Bike/Tank: the bike's tank never fills (maxFuel 30.0, fuelingSpeed 0.0)"}},
      {"no bike",
       [](json& m) {
         // The gas button and the drum act on the bike, so they are taken out with it to leave the
         // missing bike as the single problem.
         Remove(m, {"Bike", "DriveButton", "GasButton", "FuelDrum"});
       },
       {"has no Bike: the bike escape cannot be won"}},
      {"more chains than cuttable",
       [](json& m) { Fields(m, "door", "MainDoor")["chainCount"] = 2; },
       {"MainDoor: the main door has 2 chains to cut but 1 object calls MainDoor.CutChain"}},
      {"no generator",
       [](json& m) { Remove(m, {"Generator"}); },
       {"MainDoor: the main door has 1 generator to start but 0 objects call "
        "MainDoor.SetGenerator"}},
      {"a chain out of reach",
       [](json& m) {
         // The chain still calls CutChain, so the number of chains stays right and only the reach
         // fails.
         ById(m["objects"], "chain")["position"] = {30, 4, 8};
       },
       {"MainDoor/Chain: calls MainDoor.CutChain but cannot be reached to use it"}},
      {"no main door",
       [](json& m) {
         Remove(m, {"MainDoor", "Generator"});
       },
       {"has no MainDoor: the main door escape cannot be won"}},
      {"a use that cannot be aimed at",
       [](json& m) { ById(m["objects"], "generator")["tag"] = "Untagged"; },
       {"Generator: cannot be aimed at: it is tagged \"Untagged\", not \"Interact\""}},
      {"a use on a layer the aim ray does not hit",
       [](json& m) { ById(m["objects"], "leaf")["layer"] = 5; },
       {"MainDoor/Leaf: cannot be aimed at: its layer 5 is not among the aim ray's layers"}},
      {"a view id twice",
       [](json& m) { Fields(m, "plank", "NetView")["viewId"] = 7; },
       {"MainDoor/Plank: view id 7 is also MainDoor/Chain's"}},
      {"a view id of none",
       [](json& m) { Fields(m, "leaf", "NetView")["viewId"] = 0; },
       {"MainDoor/Leaf: view id 0 is outside 1..499: its remote calls reach nobody"}},
      {"an event calling an operation that does not exist",
       [](json& m) { Fields(m, "leaf", "Interactable")["_OnInteract"][0]["operation"] = "Slam"; },
       {"(\"Leaf\")/components/1 Interactable._OnInteract[0]: unknown operation \"Slam\" on "
        "MainDoor"}},
      {"an event calling a component its target lacks",
       [](json& m) { Fields(m, "leaf", "Interactable")["_OnInteract"][0]["target"] = "bike"; },
       {"(\"Leaf\")/components/1 Interactable._OnInteract[0]: object \"bike\" has no MainDoor"}},
  };
  for (const Fault& f : faults) {
    json map = ReadFixture();
    f.make(map);
    auto lines = CheckMap(map);
    // Counts are compared first, so a surplus line fails and the index below stays inside both
    // lists. The texts are matched as substrings, since some expected lines leave out the start,
    // such as the rows beginning with ("Leaf").
    bool same = lines.size() == f.lines.size();
    for (size_t i = 0; same && i < lines.size(); ++i)
      same = lines[i].find(f.lines[i]) != std::string::npos;
    EXPECT_TRUE(same) << f.name << ": expected\n" << Joined(f.lines) << "got\n" << Joined(lines);
  }
}

// Items are taken through the aim ray too: an item template it cannot hit is a fault.
TEST(MapCheckerTest, AnItemTemplateTheAimRayCannotHitIsAFault) {
  namespace fs = std::filesystem;
  // A content folder made of links to the real one, with a single file of its own: the changed
  // Key.json.
  const fs::path content =
      fs::temp_directory_path() / ("mapcheck-content-" + std::to_string(getpid()));
  // The links need an absolute target, since a relative one would be resolved from the folder the
  // link lies in.
  const fs::path source = fs::canonical(HOLLOW_CONTENT_DIR);
  fs::create_directories(content / "templates" / "Items");
  fs::create_directory_symlink(source / "scenes", content / "scenes");
  fs::create_symlink(source / "scenes.json", content / "scenes.json");
  for (const char* t : {"Player.json", "Enemy.json"})
    fs::create_symlink(source / "templates" / t, content / "templates" / t);
  // Linked one by one so that Key.json is left out; writing it through a link would change the
  // real template.
  for (const char* t : {"Cutter.json", "Saw.json", "Wrench.json"})
    fs::create_symlink(source / "templates/Items" / t, content / "templates/Items" / t);
  std::ifstream in(source / "templates/Items/Key.json");
  json key = json::parse(in);
  key["objects"][0]["tag"] = "Untagged";
  std::ofstream(content / "templates/Items/Key.json") << key.dump();

  const char* before = std::getenv("HOLLOW_CONTENT_DIR");
  // Copied because setenv may invalidate the pointer getenv returned.
  const std::string saved = before ? before : "";
  setenv("HOLLOW_CONTENT_DIR", content.c_str(), 1);
  auto lines = CheckMap(ReadFixture());
  // Later tests in this process, such as the one for House, must find the former setting again. An
  // unset variable is unset again and not left empty.
  if (before)
    setenv("HOLLOW_CONTENT_DIR", saved.c_str(), 1);
  else
    unsetenv("HOLLOW_CONTENT_DIR");
  // remove_all deletes the links and does not follow them, so the real content stays.
  fs::remove_all(content);
  EXPECT_EQ(lines,
            std::vector<std::string>{"ItemSpawnerItems/Item_Key: item \"Key\" cannot be aimed "
                                     "at: its template is tagged \"Untagged\", not \"Interact\""})
      << Joined(lines);
}

TEST(MapCheckerTest, TheHouseHasNoProblem) {
  std::string error;
  auto problems = MapChecker::Check("House", error);
  ASSERT_TRUE(problems) << error;
  std::vector<std::string> lines;
  for (const auto& p : *problems) lines.push_back(MapChecker::Line(p));
  EXPECT_TRUE(lines.empty()) << Joined(lines);
}

// Three ways for a map to be no map: an unknown scene name, a known scene missing from the map
// catalogue, and a path with no file. In each the result is empty and the reason is in `error`.
TEST(MapCheckerTest, AnUnknownMapIsAnErrorNotAProblem) {
  std::string error;
  EXPECT_FALSE(MapChecker::Check("Nowhere", error));
  EXPECT_NE(error.find("no scene named \"Nowhere\""), std::string::npos) << error;
  EXPECT_FALSE(MapChecker::Check("Menu", error));
  EXPECT_NE(error.find("scene \"Menu\" is no map of the map catalogue"), std::string::npos)
      << error;
  EXPECT_FALSE(MapChecker::Check("/no/such/map.json", error));
  EXPECT_NE(error.find("no scene file /no/such/map.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace hollow

/*
 * Checks the offline start against a small content folder written for the test instead of the
 * game's own. SetUp writes the scenes and the button template, opens a world on them and loads the
 * menu. The test then picks a map through the spawned button, starts the game, and reads the room
 * and player properties before stepping into the map.
 */
#include <gtest/gtest.h>

#include "lobby/MapUIButton.h"
#include "lobby/NetworkOfflineRoom.h"
#include "lobby/NetworkServer.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Button.h"
#include "sim/SimNetwork.h"

namespace hollow {
namespace {

class OfflineStartTest : public ::testing::Test {
 protected:
  // Declared before `world`: members are destroyed in reverse order, so the content outlives the
  // world opened on its path.
  sim::TempContent content;
  std::unique_ptr<World> world;

  void SetUp() override {
    // m_MapSceneID is a position in the scenes list: Loading is 0, Menu 1 and Yard 2. The room's
    // "map" property is later expected to be this 2, not the m_MapID 0.
    content.Write("scenes.json", R"({"scenes": [
      {"name": "Loading", "file": "scenes/Loading.json"},
      {"name": "Menu", "file": "scenes/Menu.json"},
      {"name": "Yard", "file": "scenes/Yard.json"}],
      "maps": [{"m_MapID": 0, "m_MapSceneID": 2, "m_MapName": "Yard"}]})");
    content.Write("scenes/Loading.json", R"({"objects": []})");
    content.Write("scenes/Yard.json", R"({"objects": [{"name": "YardMarker"}]})");
    // The button carries its own wiring: a click calls ChangeOfflineMap on the MapUIButton of the
    // same object, reached through the id "b".
    content.Write("templates/MapButton.json", R"({"objects": [{"name": "MapButton", "id": "b",
      "components": [{"type": "MapUIButton"}, {"type": "Button", "fields": {"onClick": [
        {"target": "b", "component": "MapUIButton", "operation": "ChangeOfflineMap"}]}}]}]})");
    // The refs point to objects by id. The Loading object starts inactive, so finding it later
    // shows that the start switched it on; the mode dropdown starts at 3, the value expected in
    // the room's "mode".
    content.Write("scenes/Menu.json", R"({"objects": [
      {"name": "Lobby", "components": [{"type": "NetworkServer", "fields": {
        "offlineRoom": {"ref": "form"}, "loadingPanel": {"ref": "loading"}}}]},
      {"name": "Loading", "id": "loading", "active": false},
      {"name": "Picker", "children": [{"name": "Scroll", "children": [{"name": "Maps", "id": "maps"}]}]},
      {"name": "Mode", "id": "mode", "components": [{"type": "Dropdown", "fields": {
        "options": ["NORMAL MODE", "HARD MODE", "EXPERT MODE", "PRACTISE MODE"], "value": 3}}]},
      {"name": "Offline", "id": "form", "components": [{"type": "NetworkOfflineRoom", "fields": {
        "mapParent": {"ref": "maps"}, "mapPrefab": "MapButton", "gameMode": {"ref": "mode"}}}]}]})");
    world = std::make_unique<World>(WorldOptions{"menu", content.path(), ""});
    ASSERT_TRUE(world->scenes().LoadScene("Menu"));
    world->Step(0.02f);
    world->Step(0.02f);
  }
  NetworkServer* Server() { return world->Find("Lobby")->GetComponent<NetworkServer>(); }
};

TEST_F(OfflineStartTest, PickedMapAndModeStartALocalRoomAndLoadTheMap) {
  // No map picked yet: nothing happens.
  Server()->StartOfflineGame();
  EXPECT_FALSE(net::NetClient::Of(*world).inRoom());

  // Taken before the click, because a lookup by name afterwards would be searching for an inactive
  // object.
  ObjectRef picker(world->Find("Picker"));
  Object* button = world->Find("Maps")->transform()->GetChild(0)->object();
  ASSERT_TRUE(button->GetComponent<Button>()->Click());
  ASSERT_TRUE(picker);
  EXPECT_FALSE(picker->activeSelf());  // the picker closes

  // Stored before the start, which reads the skin into the player's properties.
  world->prefs().SetInt("PlayerSkinID", 4);
  Server()->StartOfflineGame();
  auto& client = net::NetClient::Of(*world);
  ASSERT_TRUE(client.inRoom());
  EXPECT_TRUE(client.offlineMode());
  EXPECT_EQ(client.room()->name, "roomlocaloffline");
  EXPECT_EQ(client.room()->maxPlayers, 1);
  EXPECT_EQ(client.room()->properties.at("map"), Value(2));
  EXPECT_EQ(client.room()->properties.at("mode"), Value(3));
  EXPECT_EQ(client.room()->properties.at("GameStarted"), Value(false));
  EXPECT_TRUE(world->Find("Loading"));  // the loading screen shows
  EXPECT_EQ(client.localPlayerProperties().at("isReady"), Value(false));
  // The practice character wears the selected skin, and is not alive before its day.
  EXPECT_EQ(client.localPlayerProperties().at("PlayerSkin"), Value(4));
  EXPECT_EQ(client.localPlayerProperties().at("isLive"), Value(false));
  // A second press never starts a second game.
  Server()->StartOfflineGame();
  // The room and its properties are checked before this step, the loaded scene only after it.
  world->Step(0.02f);
  EXPECT_EQ(world->scenes().activeSceneName(), "Yard");
  EXPECT_TRUE(world->Find("YardMarker"));
}

}  // namespace
}  // namespace hollow

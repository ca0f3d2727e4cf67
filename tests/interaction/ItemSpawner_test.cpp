#include <gtest/gtest.h>

#include <map>

#include "InteractFixture.h"
#include "interaction/ItemSpawner.h"

namespace hollow::test {
namespace {

struct ItemRecord {
  std::string name;
  std::vector<int32_t> ids;
};

// A spawner on client `i`, made in code with points (id, x) on the floor.
ItemSpawner* MakeSpawner(InteractRoom& room, int i, const std::vector<ItemRecord>& items,
                         const std::vector<std::pair<int32_t, float>>& points) {
  World& w = room.world(i);
  World::Scope scope(&w);
  Object* o = w.CreateObject("ItemSpawner");
  o->SetActive(false);  // filled before it starts
  auto* spawner = o->AddComponent<ItemSpawner>();
  for (const ItemRecord& record : items) {
    Item* item = w.CreateObject("Item", o->transform())->AddComponent<Item>();
    item->itemName = record.name;
    item->id = record.ids;
    spawner->Items.emplace_back(item);
  }
  for (auto [id, x] : points) {
    Object* p = w.CreateObject("Point", o->transform());
    p->transform()->setPosition({x, -0.9f, 5});
    auto* point = p->AddComponent<SpawnPoint>();
    point->id = id;
    point->m_tranform = p->transform();
    spawner->Points.emplace_back(point);
  }
  o->SetActive(true);
  return spawner;
}

// Item name -> x of where it was placed, as client `i` sees it.
std::map<std::string, float> Placed(InteractRoom& room, int i) {
  std::map<std::string, float> out;
  for (Cutter* c : room.world(i).FindObjectsOfType<Cutter>())
    out[c->ItemName()] = c->transform()->position().x;
  return out;
}

TEST(ItemSpawnerTest, TheHostPlacesEachItemAsARoomObjectAndTheGuestPlacesNothing) {
  InteractRoom room(3, 2);
  ItemSpawner* host = MakeSpawner(room, 0, {{"Key", {1}}, {"Cutter", {2}}}, {{1, -4}, {2, 4}});
  ItemSpawner* guest = MakeSpawner(room, 1, {{"Key", {1}}, {"Cutter", {2}}}, {{1, -4}, {2, 4}});
  room.Run(0.5f);
  EXPECT_TRUE(host->Points.empty());
  EXPECT_EQ(guest->Points.size(), 2u) << "a guest never places";
  room.JoinLate(2);
  room.Run(0.5f);
  for (int i = 0; i < 3; ++i) {
    auto placed = Placed(room, i);
    EXPECT_EQ(placed.size(), 2u) << "each item once, on " << i;
    EXPECT_NEAR(placed["Key"], -4, 0.2f) << i;
    EXPECT_NEAR(placed["Cutter"], 4, 0.2f) << i;
    for (Cutter* c : room.world(i).FindObjectsOfType<Cutter>())
      EXPECT_TRUE(c->PV->isRoomView()) << "owned by the room";
  }
}

// More items than allowed points: two items list only point 1, so the second finds it
// taken, drops the id and is left out; the item after it is still placed. Two points
// sharing an id serve two items.
TEST(ItemSpawnerTest, AnItemWhosePointsAreAllTakenIsLeftOutAndTheRestArePlaced) {
  InteractRoom room(1);
  ItemSpawner* spawner =
      MakeSpawner(room, 0, {{"Key", {1}}, {"Cutter", {1}}, {"Saw", {2}}, {"Wrench", {2}}},
                  {{1, -4}, {2, 0}, {2, 4}});
  room.Run(0.5f);
  auto placed = Placed(room, 0);
  EXPECT_EQ(placed.count("Cutter"), 0u);
  EXPECT_EQ(placed.size(), 3u);
  EXPECT_NEAR(placed["Key"], -4, 0.2f);
  EXPECT_NE(std::round(placed["Saw"]), std::round(placed["Wrench"])) << "one point each";
  EXPECT_TRUE(spawner->Items[1]->id.empty()) << "the taken id was dropped from its list";
  EXPECT_EQ(LinesWith(room.log(0), "no free spawn point for \"Cutter\""), 1u);
  EXPECT_TRUE(spawner->Points.empty());
}

TEST(ItemSpawnerTest, PointLookupsByIdAndAnEmptyListGiveMinusOne) {
  InteractRoom room(1);
  ItemSpawner* spawner = MakeSpawner(room, 0, {}, {{5, 0}, {5, 1}});
  World::Scope scope(&room.world(0));
  Item none;
  EXPECT_EQ(spawner->GetItemSpawnID(none), -1);
  EXPECT_EQ(spawner->GetTransform(-1), nullptr);
  EXPECT_TRUE(spawner->CheckPointStillEmpty(5));
  EXPECT_NE(spawner->GetTransform(5), nullptr);
  EXPECT_TRUE(spawner->CheckPointStillEmpty(5));
  EXPECT_NE(spawner->GetTransform(5), nullptr);
  EXPECT_FALSE(spawner->CheckPointStillEmpty(5));
}

}  // namespace
}  // namespace hollow::test

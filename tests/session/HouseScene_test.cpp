// The game's own scenes as content: the map "House" (its rooms on two floors, the
// match objects, the spawn data, the fixtures of the escape routes and the puzzle,
// and that a capsule mover can stand and climb in it) and the menu (its controls on
// screens of the usual shapes).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "interaction/Hideable.h"
#include "lobby/MapData.h"
#include "monster/EnemyManager.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/net/NetView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Lightmaps.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"
#include "session/DayTransforms.h"
#include "session/PlayerManager.h"
#include "ui/UIevent.h"

namespace hollow::test {
namespace {

// Both heights are world y of the surface one walks on, not of slab centres: room origins, tops of
// floor pieces and the feet of a mover are all compared with them.
constexpr float kGroundFloor = 0;
constexpr float kUpperFloor = 3.2f;

// A World on the game's own content with one of its scenes loaded and started.
class GameSceneTest : public ::testing::Test {
 protected:
  World world;
  // Declared after `world`, so it is built once the world exists and is gone before the world is
  // destroyed. The static Physics calls in these tests name no world themselves.
  World::Scope scope{&world};

  // Returns nothing because the ASSERT macros need a void function. A fatal failure here ends only
  // this function, but as the fixtures below call it from SetUp, GoogleTest then skips the test
  // body, so no test runs on a half-loaded scene.
  void Load(const std::string& name) {
    ASSERT_TRUE(world.scenes().LoadScene(name)) << Log();
    world.Step(0.02f);  // activates the scene
    world.Step(0.02f);  // its first frame
    ASSERT_EQ(world.scenes().activeSceneName(), name);
  }

  // The whole log, every level included, as text for failure messages; the lines before an error
  // often tell what led to it.
  std::string Log() {
    std::string out;
    for (const LogEntry& e : world.log().entries())
      out += std::string(LevelName(e.level)) + ": " + e.text + "\n";
    return out;
  }
  // Only entries of level Error count, so a scene may log warnings and still pass the tests that
  // expect this to be empty.
  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const LogEntry& e : world.log().entries())
      if (e.level == LogLevel::Error) out.push_back(e.text);
    return out;
  }

  /// An object by path from a root, inactive ones included; nullptr when absent.
  Object* At(const std::string& path) const {
    // Splits at the first slash: "House/Doors/MainDoor" looks for a root "House" and then for
    // "Doors/MainDoor" below it. Without a slash `find` gives npos, `substr` keeps the whole path,
    // and the root itself is the answer.
    size_t slash = path.find('/');
    std::string root = path.substr(0, slash);
    for (Transform* t : world.roots()) {
      if (t->object()->name() != root) continue;
      if (slash == std::string::npos) return t->object();
      // When a root has the right name but lacks the rest of the path, the search goes on, so
      // several roots may share a name.
      if (Transform* found = t->Find(path.substr(slash + 1))) return found->object();
    }
    return nullptr;
  }

  /// Each screen object of `paths` lies inside the screen, tall enough for a finger and apart
  /// from the others, on windows of 16:9, 4:3 and 19.5:9.
  void ExpectOnEveryScreenApart(const std::vector<std::string>& paths) {
    // Two sizes for each shape, so that a layout which fits by its proportions but not by its
    // pixel size shows up as well.
    struct Screen {
      int width, height;
      const char* shape;
    } screens[] = {{1920, 1080, "16:9"}, {1280, 720, "16:9"},    {1024, 768, "4:3"},
                   {1440, 1080, "4:3"},  {2340, 1080, "19.5:9"}, {2532, 1170, "19.5:9"}};
    UISystem& ui = UISystem::Of(world);
    for (const Screen& s : screens) {
      // No frame runs between this call and the reads below, so ScreenRectOf has to answer for the
      // new size at once.
      ui.SetScreenSize(s.width, s.height);
      // Starts empty for each screen: rects are only comparable within one screen size. Entry i
      // belongs to `paths[i]`, since each path either adds one rect or ends the function.
      std::vector<PixelRect> rects;
      for (const std::string& path : paths) {
        Object* o = At(path);
        // A missing object ends this helper but not the test that called it, which goes on with
        // its next statement.
        ASSERT_TRUE(o) << path;
        auto* rect = o->GetComponent<UIRect>();
        ASSERT_TRUE(rect) << path;
        PixelRect r = UISystem::ScreenRectOf(*rect);
        std::string where = path + " at " + s.shape + " " + std::to_string(s.width) + "x" +
                            std::to_string(s.height);
        EXPECT_FALSE(r.empty()) << where;
        EXPECT_GE(r.x, 0) << where;
        EXPECT_GE(r.y, 0) << where;
        // Half a pixel of slack on the far edges absorbs rounding when the layout is scaled; the
        // near edges get none and must not be below zero.
        EXPECT_LE(r.xMax(), s.width + 0.5f) << where;
        EXPECT_LE(r.yMax(), s.height + 0.5f) << where;
        // The least height grows with the screen: 43.2 pixels at 1080 lines, 30.72 at 768.
        EXPECT_GE(r.height, s.height * 0.04f) << where << ": big enough for a finger";
        // Compares only with the rects before this one, which still covers each pair once.
        for (size_t i = 0; i < rects.size(); ++i)
          EXPECT_TRUE(r.Intersect(rects[i]).empty()) << where << " overlaps " << paths[i];
        rects.push_back(r);
      }
    }
  }

  /// Every object below `root` (itself included), inactive ones too.
  static std::vector<Object*> Below(Object* root) {
    // `out` is both the result and the queue: objects appended by the inner loop are visited later
    // by the outer one, level by level. The outer loop must use an index, because push_back may
    // move the storage and would leave iterators dangling.
    std::vector<Object*> out{root};
    for (size_t i = 0; i < out.size(); ++i)
      for (Transform* c : out[i]->transform()->children()) out.push_back(c->object());
    return out;
  }
};

// Loads the house anew for each test. GoogleTest builds a fresh fixture, and so a fresh World, per
// test, so movers or destroyed objects in one test cannot affect another.
class HouseTest : public GameSceneTest {
 protected:
  void SetUp() override { Load("House"); }

  /// How far below `point` the floor is, looking down from 0.5 m above it; negative
  /// when nothing solid is within 1.5 m.
  static float FloorBelow(Vec3 point) {
    // The ray is 2 m long and starts 0.5 m up, so it reaches 1.5 m below the point. Starting above
    // lets it meet a floor that lies exactly at the point. Triggers are ignored, otherwise a dead
    // zone or a door's trigger could pass for a floor.
    RaycastHit hit;
    Vec3 from = point + Vec3(0, 0.5f, 0);
    if (!Physics::Raycast(from, Vec3(0, -1, 0), hit, 2.0f, Physics::kDefaultRaycastLayers,
                          QueryTriggerInteraction::Ignore))
      return -1;
    // Taking off the head start gives the gap: a hit at 0.5 is a floor at the point (0), a hit at
    // 0.8 one 0.3 m lower. A surface up to 0.5 m above the point gives a value between -0.5 and 0,
    // so it also reads as negative but stays apart from the -1 of a miss.
    return hit.distance - 0.5f;
  }
  /// Nothing solid where a standing character at `feet` would be (0.45 m wide, 2 m high).
  static bool RoomToStand(Vec3 feet) {
    // Three overlapping spheres stand in for the body. With a radius of 0.45 they cover heights
    // from 0.10 to 1.95 m; the lowest begins 10 cm above the feet so that the floor itself does
    // not count as an obstacle.
    for (float y : {0.55f, 1.0f, 1.5f})
      if (Physics::CheckSphere(feet + Vec3(0, y, 0), 0.45f, Physics::kDefaultRaycastLayers,
                               QueryTriggerInteraction::Ignore))
        return false;
    return true;
  }
  PlayerManager* director() { return world.FindObjectOfType<PlayerManager>(); }
  EnemyManager* enemies() { return world.FindObjectOfType<EnemyManager>(); }

  // A capsule slimmer and lower than the space RoomToStand tests, so a point that passes there has
  // some room to spare here.
  CharacterController* Mover(Vec3 feet) {
    Object* o = world.CreateObject("Mover");
    auto* cc = o->AddComponent<CharacterController>();
    cc->height = 1.8f;
    cc->radius = 0.35f;
    // The transform sits at the middle of the capsule, so the feet are raised by half the height
    // plus the skin. The height must be set before this line, which reads it back.
    o->transform()->setPosition(feet + Vec3(0, cc->height * 0.5f + cc->skinWidth, 0));
    return cc;
  }
  // Undoes the offset of Mover: placed on the upper floor the centre is at 3.2 + 0.9 + skin, and
  // this gives 3.2 again. The two must change together.
  static float Feet(const CharacterController* cc) {
    return cc->transform()->position().y - cc->height * 0.5f - cc->skinWidth;
  }
};

TEST_F(GameSceneTest, TheBuildListAndTheMapCatalogueNameTheHouseAsMapZero) {
  // No scene is loaded in this test; the build list and the catalogue are read as content only.
  SceneManager& scenes = world.scenes();
  EXPECT_EQ(scenes.IndexOf("Loading"), 0);
  EXPECT_EQ(scenes.IndexOf("Menu"), 1);
  // The place of the playable scenes is left open, as long as they follow the two fixed ones.
  ASSERT_GE(scenes.IndexOf("House"), 2);
  ASSERT_GE(scenes.IndexOf("TestMap"), 2);

  std::string error;
  auto maps = MapData::Load(scenes.ContentPath("scenes.json"), "scenes.json", error);
  ASSERT_TRUE(maps) << error;
  struct Case {
    int id;
    const char* scene;
  } cases[] = {{0, "House"}};  // the test map is a scene for development, not a map to play
  // Fatal, because the loop below indexes the catalogue by the position of each case. A map added
  // to the catalogue needs a row in `cases`.
  ASSERT_EQ(maps->Data.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Map& m = maps->Data[i];
    EXPECT_EQ(m.m_MapID, cases[i].id) << "catalogue position " << i;
    // The catalogue refers to a scene by its index in the build list, so the two have to agree
    // when scenes are moved in that list.
    EXPECT_EQ(m.m_MapSceneID, scenes.IndexOf(cases[i].scene)) << cases[i].scene;
  }
  EXPECT_EQ(maps->Data[0].m_MapName, "House");
}

TEST_F(HouseTest, LoadsWithoutErrors) {
  EXPECT_TRUE(Errors().empty()) << Log();
  // A scene that is mostly empty could load without logging an error, so the number of objects is
  // checked too.
  EXPECT_GT(world.objectCount(), 500u);
}

TEST_F(HouseTest, HasItsRoomsOnTwoFloorsEachStandingOnAFloor) {
  struct Case {
    const char* room;
    float floor;
  } cases[] = {
      {"GroundFloor/Room_EntranceHall", kGroundFloor},
      {"GroundFloor/Room_LivingRoom", kGroundFloor},
      {"GroundFloor/Room_Kitchen", kGroundFloor},
      {"GroundFloor/Room_Bathroom", kGroundFloor},
      {"GroundFloor/Room_UtilityRoom", kGroundFloor},
      {"GroundFloor/Room_Stairwell", kGroundFloor},
      {"GroundFloor/Room_DiningRoom", kGroundFloor},
      {"GroundFloor/Room_ElevatorLobby", kGroundFloor},
      {"GroundFloor/Room_GroundCorridor", kGroundFloor},
      {"GroundFloor/Room_Garage", kGroundFloor},
      {"UpperFloor/Room_UpperCorridor", kUpperFloor},
      {"UpperFloor/Room_GuestBedroom", kUpperFloor},
      {"UpperFloor/Room_ChildBedroom", kUpperFloor},
      {"UpperFloor/Room_PuzzleRoom", kUpperFloor},
      {"UpperFloor/Room_MasterBedroom", kUpperFloor},
      {"UpperFloor/Room_StairLanding", kUpperFloor},
      {"UpperFloor/Room_Study", kUpperFloor},
      {"UpperFloor/Room_UpperElevatorLobby", kUpperFloor},
  };
  // Exact floats are fine as keys here: the values come from the two constants, not from measured
  // positions.
  std::set<float> floors;
  for (const Case& c : cases) {
    Object* room = At(std::string("House/") + c.room);
    ASSERT_TRUE(room) << c.room;
    EXPECT_NEAR(room->transform()->position().y, c.floor, 1e-4f) << c.room;
    // The first piece of its floor has the storey's collision under it.
    Object* piece = nullptr;
    // `rfind(text, 0) == 0` means "starts with": it can match only at position 0. The tests in
    // this suite use it for all name prefixes.
    for (Transform* t : room->transform()->children())
      if (t->object()->name().rfind("Floor", 0) == 0) {
        piece = t->object();
        break;
      }
    ASSERT_TRUE(piece) << c.room << " has no floor";
    // Half the world scale above the centre is the top face, which holds for a box of unit size
    // centred on its transform. A piece 0.2 m thick centred at y 3.1 has its top at 3.2.
    Vec3 top = piece->transform()->position() + Vec3(0, piece->transform()->lossyScale().y / 2, 0);
    EXPECT_NEAR(top.y, c.floor, 1e-3f) << c.room;
    // The drawn floor and the solid one may be different objects; this checks that they meet
    // within 2 cm, so nobody floats above or sinks into what is seen.
    EXPECT_NEAR(FloorBelow(top), 0, 0.02f) << c.room;
    floors.insert(c.floor);
  }
  EXPECT_EQ(floors.size(), 2u);
}

TEST_F(HouseTest, ItsStaticGeometryIsStaticAndSolid) {
  Object* structure = At("House/Structure");
  ASSERT_TRUE(structure);
  int solid = 0;
  for (Object* o : Below(structure)) {
    // Only objects that draw are checked; the empty nodes that group them have no renderer and are
    // passed over.
    if (auto* r = o->GetComponent<MeshRenderer>()) {
      EXPECT_TRUE(r->isStatic) << o->name();
      // Only the glass of the windows and the details of the railings draw without colliding.
      if (o->GetComponent<BoxCollider>()) ++solid;
    }
  }
  // A lower bound rather than an exact count, so walls can be added or split without touching the
  // test.
  EXPECT_GT(solid, 100);
  for (const char* group :
       {"Slabs", "OuterWalls", "InnerWalls", "Stairs", "ElevatorShaft", "Pit"}) {
    Object* g = At(std::string("House/Structure/") + group);
    ASSERT_TRUE(g) << group;
    EXPECT_GT(g->transform()->childCount(), 0) << group;
  }
  // The lookup needs no check of its own because the loop above has already asserted that the
  // group "Stairs" exists.
  for (Transform* step : At("House/Structure/Stairs")->transform()->children()) {
    if (step->object()->name().rfind("Step_", 0) == 0) {
      EXPECT_TRUE(step->object()->GetComponent<BoxCollider>()) << step->object()->name();
    }
  }
}

TEST_F(HouseTest, ItsStepsRiseAtMostAQuarterMetreFromFloorToFloor) {
  std::vector<float> tops;
  for (Transform* t : At("House/Structure/Stairs")->transform()->children()) {
    if (t->object()->name().rfind("Step_", 0) != 0) continue;
    // The top face of each step, worked out as for the floor pieces: centre plus half the world
    // height.
    tops.push_back(t->position().y + t->lossyScale().y / 2);
  }
  // Also rules out an empty list. Together with the two limits below it takes at least 13 steps to
  // pass, since 3.2 / 0.25 = 12.8 and twelve full steps end at about 3.0 m.
  ASSERT_GE(tops.size(), 12u);
  // Sorted by height, so the order of the children in the scene does not matter.
  std::sort(tops.begin(), tops.end());
  // Starting from the ground floor includes the rise of the first step; the last top is then
  // compared with the upper floor, so no rise at either end goes unmeasured.
  float last = kGroundFloor;
  for (float top : tops) {
    // Two steps at the same height would give a rise of 0 and fail here.
    EXPECT_GT(top - last, 0.05f);
    EXPECT_LE(top - last, 0.25f + 1e-4f);
    last = top;
  }
  EXPECT_NEAR(last, kUpperFloor, 1e-3f);
}

TEST_F(HouseTest, ACapsuleMoverWalksUpTheStairsAndDownAgain) {
  CharacterController* cc = Mover({0, kGroundFloor, 0});  // the corridor, at the foot
  // The bound keeps a blocked mover from looping forever: 250 moves of 0.06 m are 15 m, about
  // twice the way to z = 7. A mover that gets stuck leaves the loop short of 7 and fails the check
  // after it.
  for (int i = 0; i < 250 && cc->transform()->position().z < 7.0f; ++i) {
    // 0.06 m per frame of 0.02 s is 3 m/s. The 0.2 m downwards in each move keeps the capsule
    // pressed on the steps, which the check for being grounded relies on.
    cc->Move(Vec3(0, -0.2f, 0.06f));
    world.Step(0.02f);
  }
  EXPECT_GT(cc->transform()->position().z, 7.0f);  // on the landing
  EXPECT_NEAR(Feet(cc), kUpperFloor, 0.05f);
  EXPECT_TRUE(cc->isGrounded());
  for (int i = 0; i < 250 && cc->transform()->position().z > 0.0f; ++i) {
    // The same pace back. The downward part now matters more: without it the mover could leave the
    // top step level and stay in the air.
    cc->Move(Vec3(0, -0.2f, -0.06f));
    world.Step(0.02f);
  }
  EXPECT_LT(cc->transform()->position().z, 0.5f);  // back in the corridor
  EXPECT_NEAR(Feet(cc), kGroundFloor, 0.05f);
}

TEST_F(HouseTest, HasTwentyDistinctPlayerSpawnPointsWithRoomToStand) {
  PlayerManager* d = director();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->maxDay, 5);
  // Five days of four points each make the twenty; both counts are fatal because the loops index
  // by them.
  ASSERT_EQ(d->playerSpawnPoints.size(), 5u);
  std::vector<Vec3> all;
  for (size_t day = 0; day < 5; ++day) {
    DayTransforms* entry = d->playerSpawnPoints[day].get();
    ASSERT_TRUE(entry) << "day " << day + 1;
    // Days are numbered from 1 while the list is indexed from 0, so entry 0 must carry dayID 1.
    EXPECT_EQ(entry->dayID, static_cast<int>(day) + 1);
    ASSERT_EQ(entry->spawnPoints.size(), 4u) << "day " << day + 1;
    for (size_t p = 0; p < 4; ++p) {
      Transform* point = entry->spawnPoints[p].get();
      ASSERT_TRUE(point) << "day " << day + 1 << " point " << p;
      Vec3 at = point->position();
      EXPECT_NEAR(FloorBelow(at), 0, 0.02f) << "day " << day + 1 << " point " << p;
      EXPECT_TRUE(RoomToStand(at)) << "day " << day + 1 << " point " << p;
      all.push_back(at);
    }
  }
  // Each of the 190 pairs is compared once, across days as well. The 0.9 m is twice the radius
  // used by RoomToStand, so two characters of that width would not overlap.
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j)
      EXPECT_GT(math::Distance(all[i], all[j]), 0.9f) << i << " and " << j;
}

TEST_F(HouseTest, ACapsuleMoverAtEachFirstDaySpawnPointStandsOnTheFloor) {
  for (const Ref<Transform>& point : director()->playerSpawnPoints.at(0)->spawnPoints) {
    Vec3 at = point->position();
    CharacterController* cc = Mover(at);
    // Ten moves of 0.2 m could carry the mover down 2 m, so one placed over a gap ends far outside
    // the 5 cm allowed below.
    for (int i = 0; i < 10; ++i) {
      cc->Move(Vec3(0, -0.2f, 0));
      world.Step(0.02f);
    }
    EXPECT_TRUE(cc->isGrounded()) << at.x << ", " << at.z;
    RaycastHit hit;  // the mover's own capsule holds the ray's origin and is not hit
    // The ray starts at the middle of the capsule, a little over 0.9 m above the floor, and so has
    // reach to spare with 1.5 m.
    ASSERT_TRUE(Physics::Raycast(cc->transform()->position(), Vec3(0, -1, 0), hit, 1.5f))
        << at.x << ", " << at.z;
    EXPECT_NE(hit.collider->object(), cc->object());
    EXPECT_NEAR(Feet(cc), at.y, 0.05f);
    // Every move was straight down, so a shift to the side means a wall or a piece of furniture
    // pushed the capsule out. Only x and z are measured, since y holds the offset to the centre.
    Vec3 moved = cc->transform()->position() - at;
    EXPECT_LT(std::hypot(moved.x, moved.z), 0.01f) << "pushed aside at " << at.x << ", " << at.z;
    // Taken away, with a frame to let that happen, before the next mover is placed, so the
    // capsules cannot get in each other's way.
    world.Destroy(cc->object());
    world.Step(0.02f);
  }
}

TEST_F(HouseTest, HasAMonsterSpawnPointPerDayAndPatrolPointsInBothStoreys) {
  EnemyManager* e = enemies();
  ASSERT_TRUE(e);
  ASSERT_EQ(e->daySpawnPoints.size(), 5u);
  for (size_t day = 0; day < 5; ++day) {
    Transform* point = e->daySpawnPoints[day].get();
    ASSERT_TRUE(point) << "day " << day + 1;
    EXPECT_NEAR(FloorBelow(point->position()), 0, 0.02f) << "day " << day + 1;
    EXPECT_TRUE(RoomToStand(point->position())) << "day " << day + 1;
  }
  // Eight points in all and, by the counts at the end, at least three per storey; the others may
  // lie on either.
  ASSERT_GE(e->patrolPoints.size(), 8u);
  std::set<std::string> names;
  int upstairs = 0;
  for (const Ref<Transform>& point : e->patrolPoints) {
    ASSERT_TRUE(point);
    const std::string& name = point->object()->name();
    EXPECT_EQ(name.rfind("Patrol_", 0), 0u) << name;
    // The insert reports false for a name already in the set, so this fails on the second point of
    // the same name.
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_NEAR(FloorBelow(point->position()), 0, 0.02f) << name;
    EXPECT_TRUE(RoomToStand(point->position())) << name;
    // Any height between the storeys would separate them, as the points lie on the floor: at about
    // 0 or about 3.2.
    if (point->position().y > 1) ++upstairs;
  }
  EXPECT_GE(upstairs, 3);
  EXPECT_GE(static_cast<int>(e->patrolPoints.size()) - upstairs, 3);
}

TEST_F(HouseTest, ItsItemSpawnPointsLieJustAboveSomethingSolid) {
  Object* spawner = At("ItemSpawner");
  ASSERT_TRUE(spawner);
  EXPECT_GE(spawner->transform()->childCount(), 10);
  std::set<float> heights;
  for (Transform* t : spawner->transform()->children()) {
    Vec3 p = t->position();
    // Zero to 5 cm is accepted. A negative gap means either nothing solid below or a point sunk
    // into a surface, and both would spoil a spawn.
    float gap = FloorBelow(p);
    EXPECT_GE(gap, 0) << t->object()->name();
    EXPECT_LE(gap, 0.05f) << t->object()->name();
    // This small sphere spans 5 to 15 cm above the point, clear of the surface it rests on, and
    // finds a point that is covered or inside something.
    EXPECT_FALSE(Physics::CheckSphere(p + Vec3(0, 0.1f, 0), 0.05f, Physics::kDefaultRaycastLayers,
                                      QueryTriggerInteraction::Ignore))
        << t->object()->name();
    // Stores the storey, not the height, so the set ends with one entry per storey. Items may lie
    // on furniture: a point at 0.9 counts as ground floor, one at 4.0 as upper floor.
    heights.insert(p.y > 2.5f ? kUpperFloor : kGroundFloor);
  }
  EXPECT_EQ(heights.size(), 2u);  // on both storeys
}

TEST_F(HouseTest, ItsPuzzleHoldsAFiveByFiveGridOfCubes) {
  Object* cubes = At("House/UpperFloor/Room_PuzzleRoom/PuzzleMemory/Cubes");
  ASSERT_TRUE(cubes);
  ASSERT_EQ(cubes->transform()->childCount(), 25);
  std::set<float> xs, zs, ys;
  // Rounds to whole centimetres, so cubes of one row count as one coordinate despite float noise:
  // 1.2000001 and 1.2 both become 1.2.
  auto snap = [](float v) { return std::round(v * 100) / 100; };
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 5; ++col) {
      // With exactly 25 children and 25 different names found, there is no room for a cube outside
      // this naming scheme.
      std::string name = "Cube_" + std::to_string(row) + "_" + std::to_string(col);
      Transform* t = cubes->transform()->Find(name);
      ASSERT_TRUE(t) << name;
      Object* cube = t->object();
      EXPECT_EQ(cube->tag(), "Interact") << name;
      EXPECT_EQ(cube->layer(), 0) << name;
      EXPECT_TRUE(cube->GetComponent<BoxCollider>()) << name;
      auto* r = cube->GetComponent<MeshRenderer>();
      ASSERT_TRUE(r) << name;
      EXPECT_FALSE(r->isStatic) << name << ": the puzzle recolours it";
      xs.insert(snap(t->position().x));
      zs.insert(snap(t->position().z));
      ys.insert(snap(t->position().y));
    }
  // Five x values, five z values and a single height: the cubes lie flat in rows and columns.
  EXPECT_EQ(xs.size(), 5u);
  EXPECT_EQ(zs.size(), 5u);
  EXPECT_EQ(ys.size(), 1u);
  // A set iterates in ascending order, so neighbours here are neighbouring columns and each gap
  // can be compared with the first. The tolerance allows for the rounding: columns 0.333 m apart
  // become 0, 0.33, 0.67, with gaps of 0.33 and 0.34.
  std::vector<float> x(xs.begin(), xs.end());
  for (size_t i = 1; i < x.size(); ++i) EXPECT_NEAR(x[i] - x[i - 1], x[1] - x[0], 0.011f);
  EXPECT_GT(*ys.begin(), kUpperFloor);
}

TEST_F(HouseTest, ItsDoorLeavesAreUsableAndFillTheirOpenings) {
  const char* doors[] = {"LivingRoom",    "Kitchen",      "Bathroom",     "UtilityRoom",
                         "GarageSide",    "GuestBedroom", "ChildBedroom", "PuzzleRoom",
                         "MasterBedroom", "Study"};
  // Collects the view ids; a set drops duplicates, so its size equals the number of doors only if
  // each leaf has an id of its own.
  std::set<int> views;
  for (const char* name : doors) {
    std::string path = std::string("House/Doors/Door_") + name;
    Object* door = At(path);
    ASSERT_TRUE(door) << path;
    Transform* hinge = door->transform()->Find("Hinge");
    ASSERT_TRUE(hinge) << path;
    Transform* leafT = hinge->Find("Leaf");
    ASSERT_TRUE(leafT) << path;
    Object* leaf = leafT->object();
    EXPECT_EQ(leaf->tag(), "Interact") << path;
    EXPECT_EQ(leaf->layer(), 11) << path << ": the monster's door layer";
    EXPECT_TRUE(leaf->GetComponent<BoxCollider>()) << path;
    auto* view = leaf->GetComponent<net::NetView>();
    ASSERT_TRUE(view) << path;
    views.insert(view->viewId);
    // A ray through the middle of the opening meets the closed leaf.
    Vec3 across = door->transform()->forward();
    // Starts 1 m before the doorway at a height of 1 m; with a length of 2 m the ray ends 1 m
    // behind it.
    Vec3 from = door->transform()->position() + Vec3(0, 1.0f, 0) - across * 1.0f;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(from, across, hit, 2.0f)) << path;
    // The leaf has to be the first thing met, so this also fails when furniture stands in front of
    // the door within that metre.
    EXPECT_EQ(hit.collider->object(), leaf) << path << " met " << hit.collider->object()->name();
  }
  EXPECT_EQ(views.size(), std::size(doors));
}

TEST_F(HouseTest, ItsFixturesAreInPlaceAndUsable) {
  struct Case {
    const char* path;
    int layer;
    bool netView;
  } cases[] = {
      {"House/Doors/MainDoor/Hinge/Leaf", 0, true},
      {"House/Doors/MainDoor/Chains/Chain1", 0, true},
      {"House/Doors/MainDoor/Chains/Chain2", 0, true},
      {"House/Doors/MainDoor/Chains/Chain3", 0, true},
      {"House/Doors/MainDoor/Planks/Plank1", 0, true},
      {"House/Doors/MainDoor/Planks/Plank2", 0, true},
      {"House/GroundFloor/Room_UtilityRoom/Generator", 0, true},
      {"House/GroundFloor/Room_Bathroom/Toilet", 0, true},
      {"House/GroundFloor/Room_Bathroom/Mirror", 0, true},
      {"House/GroundFloor/Room_Garage/Bike", 8, true},
      {"House/GroundFloor/Room_Garage/Bike/BikeTank", 0, true},
      {"House/GroundFloor/Room_Garage/Bike/BikeParts/BikePart_RearWheel", 0, true},
      {"House/GroundFloor/Room_Garage/Bike/BikeParts/BikePart_SparkPlug", 0, true},
      {"House/GroundFloor/Room_Garage/FuelTank", 0, true},
      {"House/UpperFloor/Room_PuzzleRoom/StartButton", 0, true},
      {"House/Elevator/ElevatorCabin/ButtonUp", 0, false},
      {"House/Elevator/ElevatorCabin/ButtonDown", 0, false},
      {"House/Elevator/CallButtonGround", 0, false},
      {"House/Elevator/CallButtonUpper", 0, false},
  };
  // One loop for all fixtures; a new one only needs a row above with its layer and whether it has
  // a network view.
  for (const Case& c : cases) {
    Object* o = At(c.path);
    ASSERT_TRUE(o) << c.path;
    EXPECT_EQ(o->tag(), "Interact") << c.path;
    EXPECT_EQ(o->layer(), c.layer) << c.path;
    EXPECT_TRUE(o->GetComponent<BoxCollider>()) << c.path;
    // Compared as two booleans, so it fails both ways: a fixture that lacks its view, and an
    // elevator button that has one.
    EXPECT_EQ(o->GetComponent<net::NetView>() != nullptr, c.netView) << c.path;
  }
  // Markers the later components of these fixtures point at.
  for (const char* path :
       {"House/Doors/MainDoor/ExitPoint", "House/Elevator/Stops/StopGround",
        "House/Elevator/Stops/StopUpper", "House/GroundFloor/Room_Garage/Bike/SitPosition",
        "House/GroundFloor/Room_Garage/Bike/OutPosition",
        "House/GroundFloor/Room_UtilityRoom/ElectricManager",
        "House/GroundFloor/Room_Bathroom/Toilet/Explosion"})
    EXPECT_TRUE(At(path)) << path;
  // Present but switched off at the start; At finds inactive objects, so the check for existence
  // above passes regardless.
  EXPECT_FALSE(At("House/GroundFloor/Room_Bathroom/Toilet/Explosion")->activeSelf());

  Object* shards = At("House/GroundFloor/Room_Bathroom/Mirror/Shards");
  ASSERT_TRUE(shards);
  EXPECT_GE(shards->transform()->childCount(), 4);
  for (Transform* s : shards->transform()->children()) {
    auto* body = s->object()->GetComponent<Rigidbody>();
    ASSERT_TRUE(body) << s->object()->name();
    // A kinematic body is not moved by gravity or contacts, so the shards stay in the mirror's
    // frame when the scene starts.
    EXPECT_TRUE(body->isKinematic) << s->object()->name();
  }

  Object* cabin = At("House/Elevator/ElevatorCabin");
  ASSERT_TRUE(cabin);
  // Kinematic for the cabin too: it is to be moved by code and must not sag or be pushed by what
  // stands in it.
  EXPECT_TRUE(cabin->GetComponent<Rigidbody>() && cabin->GetComponent<Rigidbody>()->isKinematic);

  for (const char* side : {"TriggerA", "TriggerB"}) {
    Object* t = At(std::string("House/Doors/AutomaticDoor_Garage/Triggers/") + side);
    ASSERT_TRUE(t) << side;
    ASSERT_TRUE(t->GetComponent<BoxCollider>()) << side;
    EXPECT_TRUE(t->GetComponent<BoxCollider>()->isTrigger) << side;
  }
  Object* pit = At("House/Structure/Pit/DeadZone");
  ASSERT_TRUE(pit);
  EXPECT_TRUE(pit->GetComponent<BoxCollider>()->isTrigger);
  // More than 2 m below the ground floor, so a character walking on that floor does not touch it.
  EXPECT_LT(pit->transform()->position().y, kGroundFloor - 2);
}

TEST_F(HouseTest, EveryHidingPlaceIsInTheDirectorsListAndLetsItsGuestOut) {
  // The argument includes inactive objects, so a hiding place that is switched off at the start
  // must meet the same rules.
  std::vector<Hideable*> places = world.FindObjectsOfType<Hideable>(true);
  ASSERT_GE(places.size(), 6u);
  std::set<Hideable*> listed;
  for (const Ref<Hideable>& h : director()->hide) listed.insert(h.get());
  int beds = 0, wardrobes = 0;
  for (Hideable* h : places) {
    const std::string& name = h->object()->name();
    // Checked from the scene to the list: a place added to the house but not to the director's
    // list fails here.
    EXPECT_TRUE(listed.count(h)) << name;
    EXPECT_EQ(h->object()->tag(), "Interact") << name;
    EXPECT_TRUE(h->object()->GetComponent<BoxCollider>()) << name;
    ASSERT_TRUE(h->PV) << name;
    EXPECT_EQ(h->PV->object(), h->object()) << name;
    // Fatal, as the lines below follow `outPosition`. Only the way out is tested for a floor and
    // room to stand; the hiding position itself is not.
    ASSERT_TRUE(h->hidePosition && h->outPosition) << name;
    EXPECT_NEAR(FloorBelow(h->outPosition->position()), 0, 0.02f) << name;
    EXPECT_TRUE(RoomToStand(h->outPosition->position())) << name;
    // The name's prefix decides the expected State: 2 for a bed, 1 for a wardrobe. A place with
    // another prefix passes without a check of its State.
    if (name.rfind("Bed_", 0) == 0) {
      EXPECT_EQ(h->State, 2) << name;
      ++beds;
    } else if (name.rfind("Wardrobe_", 0) == 0) {
      EXPECT_EQ(h->State, 1) << name;
      ++wardrobes;
    }
  }
  EXPECT_GE(beds, 3);
  EXPECT_GE(wardrobes, 3);
}

TEST_F(HouseTest, ItsNetworkIdentitiesAreUniqueSceneIds) {
  // Maps each id to the object that was first seen with it, so a clash can be reported with both
  // names.
  std::map<int, std::string> seen;
  for (net::NetView* v : world.FindObjectsOfType<net::NetView>(true)) {
    EXPECT_GE(v->viewId, 1) << v->object()->name();
    EXPECT_LE(v->viewId, 499) << v->object()->name();
    // For an id already present emplace changes nothing, gives false, and `it` points at the
    // earlier entry.
    auto [it, fresh] = seen.emplace(v->viewId, v->object()->name());
    EXPECT_TRUE(fresh) << v->viewId << ": " << it->second << " and " << v->object()->name();
  }
  // These three ids are fixed. `at` throws when an id is absent, which also fails the test.
  EXPECT_EQ(seen.at(1), "PlayerManager");
  EXPECT_EQ(seen.at(2), "GameManager");
  EXPECT_EQ(seen.at(3), "EnemyManager");
}

TEST_F(HouseTest, ItIsLitByAFewFlickeringLampsAndHasTheThreeLightSets) {
  std::vector<Light*> lights = world.FindObjectsOfType<Light>();
  EXPECT_GE(lights.size(), 8u);
  EXPECT_LE(lights.size(), 16u);  // every lamp reaches the shader wherever the camera is
  int flickering = 0;
  for (Light* l : lights) {
    EXPECT_LE(l->intensity, 2.0f) << l->object()->name();
    if (l->flicker >= 0.3f) ++flickering;
  }
  EXPECT_GE(flickering, 5);

  // `group` is the name of the object under LightSets, `set` the name under which its lightmaps
  // are registered; they differ in case and are looked up in different places.
  struct Case {
    const char* group;
    const char* set;
    bool activeAtStart;
  } cases[] = {{"Normal", "normal", true}, {"Red", "red", false}, {"Green", "green", false}};
  for (const Case& c : cases) {
    Object* group = At(std::string("LightSets/") + c.group);
    ASSERT_TRUE(group) << c.group;
    // Just one of the three sets may be on at the start, or their lights would add up.
    EXPECT_EQ(group->activeSelf(), c.activeAtStart) << c.group;
    EXPECT_TRUE(group->GetComponentInChildren<Light>(true)) << c.group;
    EXPECT_GE(Lightmaps::Of(world).IndexOf(c.set), 0) << c.set;
  }
}

TEST_F(HouseTest, ItsMatchScreenHasBothGroupsAndTheResultScreens) {
  PlayerManager* d = director();
  ASSERT_TRUE(d->uıEvents);
  for (const char* path :
       {"Canvas/SpectatorPanel/NextCameraButton", "Canvas/PlayablePanel/Joystick",
        "Canvas/PlayablePanel/RunButton", "Canvas/PlayablePanel/CrouchButton",
        "Canvas/PlayablePanel/DropButton", "Canvas/PlayablePanel/InteractButton",
        "Canvas/PlayablePanel/Cursor", "Canvas/Jumpscare"})
    EXPECT_TRUE(At(path)) << path;
  // Everything but the fade waits for the match to show it.
  for (const char* path :
       {"Canvas/PlayablePanel", "Canvas/SpectatorPanel", "Canvas/LoseUI", "Canvas/WinUI",
        "Canvas/LoadingPage", "Canvas/PauseMenu", "Canvas/Jumpscare"}) {
    Object* o = At(path);
    ASSERT_TRUE(o) << path;
    EXPECT_FALSE(o->activeSelf()) << path;
  }
  // Fatal, since the checks below go through these references.
  ASSERT_TRUE(d->loseUI && d->winUI && d->loadingPage);
  ASSERT_TRUE(d->countDownLoseText && d->countDownWinText);
  // The text must be a direct child of its own result screen, so the two countdowns wired the
  // wrong way round fail here.
  EXPECT_EQ(d->countDownLoseText->object()->transform()->parent()->object(), d->loseUI.get());
  EXPECT_EQ(d->countDownWinText->object()->transform()->parent()->object(), d->winUI.get());
  ASSERT_TRUE(d->enemyManager);
  EXPECT_EQ(d->cinematicCamera->object()->name(), "CinematicCamera");
  // The opening shot looks from where the first day's players stand.
  Vec3 eye = d->cinematicCamera->transform()->position();
  Vec3 first = d->playerSpawnPoints.at(0)->spawnPoints.at(0)->position();
  // The eye takes on the height of the spawn point first, so only the distance on the floor plan
  // counts and the camera may hang at any height.
  EXPECT_LT(math::Distance(Vec3(eye.x, first.y, eye.z), first), 2.5f);
}

TEST_F(HouseTest, ItsTouchControlsSitInsideTheScreenAtEveryUsualShape) {
  // Controls are kept apart only within one call. The playing, spectating and pause screens are
  // passed separately, so a control of one may share its place with a control of another. The
  // panels are still inactive here, so their rects must be available without being shown.
  ExpectOnEveryScreenApart({"Canvas/PlayablePanel/Joystick", "Canvas/PlayablePanel/InteractButton",
                            "Canvas/PlayablePanel/RunButton", "Canvas/PlayablePanel/CrouchButton",
                            "Canvas/PlayablePanel/DropButton", "Canvas/PlayablePanel/HideButton",
                            "Canvas/PlayablePanel/EmoteButtons", "Canvas/Ping",
                            "Canvas/PlayersButton", "Canvas/ChatButton"});
  ExpectOnEveryScreenApart(
      {"Canvas/SpectatorPanel/SpectatingLabel", "Canvas/SpectatorPanel/NextCameraButton"});
  ExpectOnEveryScreenApart({"Canvas/PauseMenu/Title", "Canvas/PauseMenu/ResumeButton"});
}

class MenuTest : public GameSceneTest {
 protected:
  void SetUp() override { Load("Menu"); }
};

TEST_F(MenuTest, LoadsWithoutErrorsWithACameraAndATitle) {
  EXPECT_TRUE(Errors().empty()) << Log();
  EXPECT_TRUE(world.FindObjectOfType<Camera>());
  // Fatal checks come before each use: object first, then component, then its text.
  Object* title = world.Find("Canvas/MainMenu/Title");
  ASSERT_TRUE(title);
  ASSERT_TRUE(title->GetComponent<Text>());
  EXPECT_EQ(title->GetComponent<Text>()->text, "HOLLOW");
  Object* name = world.Find("Canvas/MainMenu/NameField");
  ASSERT_TRUE(name);
  auto* field = name->GetComponent<InputField>();
  ASSERT_TRUE(field);
  // The field needs both texts wired: the one that shows what is typed and the one shown while it
  // is empty.
  EXPECT_TRUE(field->textComponent);
  EXPECT_TRUE(field->placeholder);
  EXPECT_TRUE(field->interactable);
}

TEST_F(MenuTest, ItsControlsSitInsideTheScreenAtEveryUsualShape) {
  // The social links belong to the main menu's screen: they go with it, beside its buttons.
  ExpectOnEveryScreenApart(
      {"Canvas/MainMenu/Title", "Canvas/MainMenu/NameField", "Canvas/MainMenu/PlayOnlineButton",
       "Canvas/MainMenu/OfflinePracticeButton", "Canvas/MainMenu/StoreButton",
       "Canvas/MainMenu/SettingsButton", "Canvas/MainMenu/Community/Discord",
       "Canvas/MainMenu/Community/Instagram", "Canvas/MainMenu/Community/YouTube",
       "Canvas/MainMenu/Community/Twitter"});
  struct Case {
    const char* path;
    const char* caption;
  } buttons[] = {{"Canvas/MainMenu/PlayOnlineButton", "Play Online"},
                 {"Canvas/MainMenu/OfflinePracticeButton", "Offline Practice"},
                 {"Canvas/MainMenu/StoreButton", "Store"},
                 {"Canvas/MainMenu/SettingsButton", "Settings"}};
  // Play Online waits for a name.
  world.Find("Canvas/MainMenu/NameField")->GetComponent<InputField>()->SetText("Ayla");
  // No frame runs between entering the name and these checks, so the buttons have to follow the
  // field's text at once. Setting the name after this loop would be too late for Play Online.
  for (const Case& c : buttons) {
    Object* o = world.Find(c.path);
    ASSERT_TRUE(o) << c.path;
    auto* b = o->GetComponent<Button>();
    ASSERT_TRUE(b) << c.path;
    EXPECT_TRUE(b->IsInteractable()) << c.path;
    Text* label = o->GetComponentInChildren<Text>();
    ASSERT_TRUE(label) << c.path;
    EXPECT_EQ(label->text, c.caption);
  }
}

}  // namespace
}  // namespace hollow::test

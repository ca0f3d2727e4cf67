/*
 * Switches a room between its normal, red and green light sets and checks that lamps, colours and
 * the renderer's active set change together. The fixture builds three groups of lamps and hands
 * them to a BakedLightData, whose lists a test may still change until the first Step. Switches
 * come from direct calls or from keys sent through Press, and the result is read back through two
 * helpers: Active names the renderer's set, and Shining lists the lamps that are really lit.
 */
#include <gtest/gtest.h>

#include "interaction/BakedLightData.h"
#include "platform/engine/World.h"
#include "platform/render/Light.h"
#include "platform/render/Lightmaps.h"

namespace hollow {
namespace {

// The puzzle room's three light sets, as groups of lamps: the normal group lit at
// the start, the red and green groups waiting.
class BakedLightDataTest : public ::testing::Test {
 protected:
  BakedLightDataTest() {
    normal = Group("Normal", {"LampNormal", "LampCorner"}, true);
    red = Group("Red", {"LampRed"}, false);
    green = Group("Green", {"LampGreen"}, false);
    data = world.CreateObject("Lighting")->AddComponent<BakedLightData>();
    data->NormalMapDir = {ObjectRef(normal)};
    data->NormalMapColor = {Vec3{0.9f, 0.9f, 0.8f}};
    data->RedMapDir = {ObjectRef(red)};
    data->RedMapColor = {Vec3{1, 0, 0}};
    data->GreenMapDir = {ObjectRef(green)};
    data->GreenMapColor = {Vec3{0, 1, 0}};
  }
  Object* Group(const char* name, std::vector<const char*> lamps, bool active) {
    Object* group = world.CreateObject(name);
    for (const char* lamp : lamps)
      world.CreateObject(lamp, group->transform())->AddComponent<Light>();
    group->SetActive(active);
    return group;
  }
  Light* Lamp(const char* name) {
    // Passing true includes lamps in inactive groups, which is where the lamps of the waiting sets
    // are.
    for (Light* l : world.FindObjectsOfType<Light>(true))
      if (l->object()->name() == name) return l;
    return nullptr;
  }
  std::string Active() {
    // A null active set means that no switch has happened yet, reported as "own".
    const LightmapSet* set = Lightmaps::Of(world).active();
    return set ? set->name : "own";
  }
  // Which groups show and which lamps the renderer lights: the state of the whole set.
  std::string Shining() {
    // A lamp counts only if its object is active and the renderer has it on as well, so a switch
    // that changed just one of the two shows up as a difference. Names come out in this fixed
    // order, separated by spaces.
    std::string out;
    for (const char* lamp : {"LampNormal", "LampCorner", "LampRed", "LampGreen"})
      if (Lamp(lamp)->isActiveAndEnabled() && Lightmaps::Of(world).LightOn(lamp))
        out += std::string(out.empty() ? "" : " ") + lamp;
    return out;
  }
  void Press(std::initializer_list<KeyCode> keys) {
    // The keys go down before the same step, so the component sees them together in one frame; the
    // second step lets it see them released, and the next Press is a new one.
    for (KeyCode k : keys) world.input().PushKey(k, true);
    world.Step(0.02f);
    for (KeyCode k : keys) world.input().PushKey(k, false);
    world.Step(0.02f);
  }

  World world;
  World::Scope scope{&world};
  Object* normal;
  Object* red;
  Object* green;
  BakedLightData* data;
};

TEST_F(BakedLightDataTest, EachSetReplacesTheWholeLightingAtOnce) {
  world.Step(0.02f);
  EXPECT_EQ(Active(), "own") << "the scene keeps its own lighting until the first switch";
  EXPECT_EQ(Shining(), "LampNormal LampCorner");

  struct Case {
    void (BakedLightData::*call)();
    const char* set;
    const char* shining;
    Color lampColour;
    const char* lamp;
  } cases[] = {
      {&BakedLightData::RedLight, "red", "LampRed", Color::Red(), "LampRed"},
      {&BakedLightData::GreenLight, "green", "LampGreen", Color::Green(), "LampGreen"},
      {&BakedLightData::NormalLight, "normal", "LampNormal LampCorner", Color{0.9f, 0.9f, 0.8f, 1},
       "LampCorner"},
      {&BakedLightData::GreenLight, "green", "LampGreen", Color::Green(), "LampGreen"},
  };
  // The cases share one world, so each switch starts from the set before it. Green comes last
  // because the checks after the loop read the active set and expect it to be green.
  for (const Case& c : cases) {
    (data->*c.call)();
    EXPECT_EQ(Active(), c.set);
    EXPECT_EQ(Shining(), c.shining) << c.set;
    EXPECT_EQ(Lamp(c.lamp)->color, c.lampColour) << c.set;
  }
  // The renderer's own look of the set (ambient and tint) goes with it.
  const LightmapSet* green = Lightmaps::Of(world).active();
  EXPECT_GT(green->tint.g, 2 * green->tint.r);
  EXPECT_EQ(green->lights, std::vector<std::string>{"LampGreen"});
}

TEST_F(BakedLightDataTest, GreenAgainAndAgainChangesNothingMore) {
  world.Step(0.02f);
  data->GreenLight();
  const std::string once = Shining();
  // The index and the count of 3 show that 25 more calls neither move to another set nor register
  // new ones.
  const int index = Lightmaps::Of(world).activeIndex();
  for (int i = 0; i < 25; ++i) data->GreenLight();
  EXPECT_EQ(Shining(), once);
  EXPECT_EQ(Lightmaps::Of(world).activeIndex(), index);
  EXPECT_EQ(Lightmaps::Of(world).count(), 3);
}

TEST_F(BakedLightDataTest, TheLetterKeysSwitchNothingUnlessTheSettingAllowsIt) {
  // A, B and C are movement keys on a keyboard too.
  for (int stored : {-1, 0, 2}) {
    // Here -1 means that the setting is not written at all. Together with 0 and 2 this shows that
    // a missing or other value leaves the keys off; the next test turns them on with 1. Each value
    // gets a world of its own, so nothing carries over.
    SCOPED_TRACE(stored);
    World other;
    World::Scope s(&other);
    if (stored >= 0) other.prefs().SetInt(BakedLightData::kKeysSetting, stored);
    auto* lights = other.CreateObject("Lighting")->AddComponent<BakedLightData>();
    Object* lamps = other.CreateObject("Red");
    other.CreateObject("LampRed", lamps->transform())->AddComponent<Light>();
    lights->RedMapDir = {ObjectRef(lamps)};
    lights->RedMapColor = {Vec3{1, 0, 0}};
    other.Step(0.02f);
    for (KeyCode k : {KeyCode::B, KeyCode::C, KeyCode::A}) {
      other.input().PushKey(k, true);
      other.Step(0.02f);
      other.input().PushKey(k, false);
      other.Step(0.02f);
    }
    EXPECT_EQ(Lightmaps::Of(other).active(), nullptr);
  }
}

TEST_F(BakedLightDataTest, KeysABAndCSwitchTheSetsAWinningOverBAndC) {
  world.prefs().SetInt(BakedLightData::kKeysSetting, 1);
  world.Step(0.02f);
  Press({KeyCode::B});
  EXPECT_EQ(Active(), "red");
  Press({KeyCode::C});
  EXPECT_EQ(Active(), "green");
  Press({KeyCode::A, KeyCode::B, KeyCode::C});
  EXPECT_EQ(Active(), "normal");
  // C is pushed before B and red still wins, so the order is fixed as A, B, C and does not follow
  // which key went down first.
  Press({KeyCode::C, KeyCode::B});
  EXPECT_EQ(Active(), "red");
  Press({KeyCode::D});
  EXPECT_EQ(Active(), "red");
}

TEST_F(BakedLightDataTest, AnEmptySetDarkensEveryLampOfTheSetsAndShortColourListsKeepTheLampsOwn) {
  // The lists are changed before the first step, when the component compares their lengths. Red
  // without groups is still a set that can be active, with no lamp lit. Green with one group and
  // no colour is reported in the log, and its lamp keeps the colour given here.
  data->RedMapDir.clear();
  Lamp("LampGreen")->color = Color{0.1f, 0.2f, 0.9f, 1};
  data->GreenMapColor.clear();
  world.Step(0.02f);
  EXPECT_TRUE(world.log().Contains("the green set has 1 direction maps but 0 colour maps"));
  data->RedLight();
  EXPECT_EQ(Active(), "red");
  EXPECT_EQ(Shining(), "");
  data->GreenLight();
  EXPECT_EQ(Shining(), "LampGreen");
  EXPECT_EQ(Lamp("LampGreen")->color, (Color{0.1f, 0.2f, 0.9f, 1}));
}

}  // namespace
}  // namespace hollow

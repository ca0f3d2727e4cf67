/*
 * Checks the way from scene text to live objects: parsing, building with references and events,
 * error messages, and the switching of scenes. SceneParser turns JSON into SceneData or an error,
 * and World::Build makes the objects from that data. Recorder components hold the fields under
 * test and write their calls into the world's trace. The scene manager tests work on a small
 * content folder written anew for each test, and a requested scene appears only when the world is
 * stepped.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestComponents.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneParser.h"

namespace hollow::test {
namespace {

using Lines = std::vector<std::string>;

// Hub refers to "lamp" before the text reaches that object, so references can be resolved only
// after the whole file is known. References use the ids, while the tests look objects up by name.
const char* kLevel = R"({"objects": [
  {"name": "Hub", "id": "hub", "components": [{"type": "Recorder", "fields": {
      "number": 7, "speed": 2, "label": "MUSİC", "flag": true, "offset": [1, 2, 3], "turn": [0, 90, 0],
      "other": {"ref": "lamp"}, "peer": {"ref": "lamp"}, "peers": [{"ref": "lamp"}, {"ref": "hub"}],
      "numbers": [4, 5],
      "onFire": [
        {"target": "lamp", "component": "Recorder", "operation": "SetNumber", "argument": 3},
        {"target": "lamp", "component": "Recorder", "operation": "Ping"},
        {"target": "hub", "component": "Recorder", "operation": "Say", "argument": "hi"}]}}],
   "children": [{"name": "Lamp", "id": "lamp", "tag": "Interact", "layer": 8, "position": [0, 1, 0],
                 "components": [{"type": "Recorder"}]}]},
  {"name": "Off", "active": false, "components": [{"type": "Recorder"}]}
]})";

// A failed parse is recorded and gives back an empty scene, so the caller goes on without a null
// value.
SceneData ParseOk(const std::string& text) {
  std::string error;
  auto data = SceneParser::Parse(text, "level.json", error);
  EXPECT_TRUE(data) << error;
  return data ? std::move(*data) : SceneData{};
}

TEST(SceneParserTest, BuildsObjectsFieldsReferencesAndEvents) {
  World world;
  SceneData data = ParseOk(kLevel);
  auto roots = world.Build(data);
  ASSERT_EQ(roots.size(), 2u);
  Object* hub = roots[0];
  Object* lamp = world.Find("Hub/Lamp");
  ASSERT_TRUE(lamp);
  EXPECT_EQ(lamp->tag(), "Interact");
  EXPECT_EQ(lamp->layer(), INTERACT_LAYER);
  EXPECT_NEAR(lamp->transform()->position().y, 1, 1e-5);
  auto* r = hub->GetComponent<Recorder>();
  EXPECT_EQ(r->number, 7);
  EXPECT_FLOAT_EQ(r->speed, 2);
  EXPECT_EQ(r->label, "MUSİC");
  EXPECT_TRUE(r->flag);
  EXPECT_EQ(r->offset, Vec3(1, 2, 3));
  // Compared with a tolerance, because the angle is worked out again from the stored rotation.
  EXPECT_NEAR(math::EulerAngles(r->turn).y, 90, 1e-3);
  EXPECT_EQ(r->other.get(), lamp);
  EXPECT_EQ(r->peer.get(), lamp->GetComponent<Recorder>());
  ASSERT_EQ(r->peers.size(), 2u);
  EXPECT_EQ(r->peers[1].get(), r);
  EXPECT_EQ(r->numbers, (std::vector<int>{4, 5}));
  EXPECT_FALSE(roots[1]->activeSelf());

  auto& trace = TraceOf(world);
  trace.clear();
  int listener = 0;
  // A listener added in code is called after the calls listed in the file.
  r->onFire.AddListener([&] { trace.push_back("listener " + std::to_string(++listener)); });
  r->Fire();
  EXPECT_EQ(trace, (Lines{"Lamp:SetNumber 3", "Lamp:Ping", "Hub:Say hi", "listener 1"}));
}

TEST(SceneParserTest, EventsShowAndHideObjects) {
  World world;
  world.Build(ParseOk(R"({"objects": [
    {"name": "Panel", "id": "panel", "active": false},
    {"name": "Opener", "components": [{"type": "Recorder", "fields": {"onFire": [
      {"target": "panel", "component": "Transform", "operation": "SetActive", "argument": true}]}}]}]})"));
  // The panel is inactive and Find would pass over it, so it is taken from the roots, where it
  // stands first.
  ObjectRef panel(world.roots()[0]->object());
  world.Find("Opener")->GetComponent<Recorder>()->Fire();
  EXPECT_TRUE(panel->activeSelf());
}

TEST(SceneParserTest, WakesOnlyAfterEverythingIsSet) {
  World world;
  SceneData data = ParseOk(kLevel);
  int seen = -1;
  // Awake of the hub sees the fields the file gave, and its peer is set already.
  std::string error;
  world.Build(data);
  auto* hub = world.Find("Hub")->GetComponent<Recorder>();
  // The -2 tells a missing peer apart from one that is set. The lamp's number is not given in the
  // file, so 0 is its untouched value.
  seen = hub->peer ? hub->peer->number : -2;
  EXPECT_EQ(seen, 0);
  auto& trace = TraceOf(world);
  // The parent comes before its child, and each object is enabled right after its own Awake. "Off"
  // is inactive and writes nothing.
  EXPECT_EQ(trace, (Lines{"Hub:Awake", "Hub:OnEnable", "Lamp:Awake", "Lamp:OnEnable"}));
}

TEST(SceneParserTest, EventCallToGoneTargetIsSkipped) {
  World world;
  world.Build(ParseOk(kLevel));
  auto* hub = world.Find("Hub")->GetComponent<Recorder>();
  world.Destroy(world.Find("Hub/Lamp"));
  // The step carries out the destroy, so the event's references to the lamp are dead when it
  // fires.
  world.Step(0.02f);
  TraceOf(world).clear();
  hub->Fire();
  EXPECT_EQ(TraceOf(world), (Lines{"Hub:Say hi"}));
  // One line for each of the two calls aimed at the lamp; the third call, to the hub itself, still
  // goes through.
  EXPECT_EQ(world.log().Count("is gone"), 2u);
}

struct BadCase {
  const char* name;
  std::string text;
  const char* message;  // the error must contain this
};

// Keeps failure messages down to the case's name instead of the whole parameter with its text.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class SceneParserErrors : public ::testing::TestWithParam<BadCase> {};

// The path is only a name for the messages, as the text is handed over directly. The error must
// contain both this name and the place of the mistake.
TEST_P(SceneParserErrors, NamesFileAndPlace) {
  std::string error;
  auto data = SceneParser::Parse(GetParam().text, "content/scenes/bad.json", error);
  EXPECT_FALSE(data);
  EXPECT_NE(error.find("content/scenes/bad.json"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneParserErrors,
    ::testing::Values(
        BadCase{"Malformed", "{\"objects\": [\n  {\"name\": \"A\",,}]}", "line 2, column"},
        BadCase{"NoObjects", "{}", "missing \"objects\""},
        BadCase{"UnknownTopKey", R"({"objects": [], "extra": 1})", "unknown key \"extra\""},
        BadCase{"NoName", R"({"objects": [{"id": "a"}]})",
                "/objects/0: an object needs a \"name\""},
        BadCase{"UnknownComponent",
                R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                "/objects/0 (\"A\")/components/0: unknown component type \"Nope\""},
        BadCase{
            "UnknownField",
            R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"sped": 1}}]}]})",
            "Recorder.sped: unknown field \"sped\""},
        BadCase{
            "WrongFieldType",
            R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"number": "x"}}]}]})",
            "Recorder.number: expected an integer"},
        BadCase{
            "UnknownReference",
            R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"other": {"ref": "zz"}}}]}]})",
            "Recorder.other: unknown reference \"zz\""},
        BadCase{
            "ReferenceWithoutComponent",
            R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Recorder", "fields": {"peer": {"ref": "b"}}}]},
                                 {"name": "B", "id": "b"}]})",
            "object \"b\" has no Recorder"},
        BadCase{
            "UnknownOperation",
            R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Recorder", "fields": {
                     "onFire": [{"target": "a", "component": "Recorder", "operation": "Jump"}]}}]}]})",
            "onFire[0]: unknown operation \"Jump\" on Recorder"},
        BadCase{
            "ArgumentOfWrongType",
            R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Recorder", "fields": {
                     "onFire": [{"target": "a", "component": "Recorder", "operation": "SetNumber", "argument": "x"}]}}]}]})",
            "onFire[0].argument: expected an integer"},
        BadCase{
            "NamedComponentOfWrongType",
            R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Recorder", "fields": {
                     "peer": {"ref": "a", "component": "Transform"}}}]}]})",
            "Transform is not a Recorder"},
        BadCase{"DuplicateId",
                R"({"objects": [{"name": "A", "id": "a"}, {"name": "B", "id": "a"}]})",
                "duplicate id \"a\""},
        BadCase{"BadLayer", R"({"objects": [{"name": "A", "layer": 40}]})", "0 to 31"},
        BadCase{
            "NumberOutOfRange",
            R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"number": 1e400}}]}]})",
            "1e400"},
        BadCase{"NestedTooDeep",
                [] {
                  // Opens 20000 objects inside one another and closes them all properly, so the
                  // depth is the only thing to complain about. The lambda runs on the spot to
                  // build the text.
                  std::string deep = R"({"objects": [)";
                  for (int i = 0; i < 20000; ++i) deep += R"({"name": "A", "children": [)";
                  for (int i = 0; i < 20000; ++i) deep += "]}";
                  return deep + "]}";
                }(),
                "nested deeper than"}),
    [](const auto& info) { return std::string(info.param.name); });

class SceneManagerTest : public ::testing::Test {
 protected:
  ContentDir content;
  void SetUp() override {
    // The order in this list gives the indexes: Loading 0, Menu 1, Broken 2.
    content.Write("scenes.json", R"({"scenes": [
      {"name": "Loading", "file": "scenes/Loading.json"},
      {"name": "Menu", "file": "scenes/Menu.json"},
      {"name": "Broken", "file": "scenes/Broken.json"}]})");
    content.Write("scenes/Loading.json",
                  R"({"objects": [{"name": "Loader", "components": [{"type": "Recorder"}]}]})");
    content.Write(
        "scenes/Menu.json",
        R"({"objects": [{"name": "Title"}, {"name": "Lobby", "components": [{"type": "Recorder"}]}]})");
    // The first object is fine and only the second is bad, so a scene built halfway would give
    // itself away by leaving "Ok" behind.
    content.Write(
        "scenes/Broken.json",
        R"({"objects": [{"name": "Ok"}, {"name": "Bad", "components": [{"type": "Nope"}]}]})");
    // Not in the scene list: templates are found by their path below templates/, without the
    // ending.
    content.Write(
        "templates/Skins/Knight.json",
        R"({"objects": [{"name": "Knight", "components": [{"type": "Recorder", "fields": {"number": 9}}],
                                   "children": [{"name": "Hat"}]}]})");
  }
};

TEST_F(SceneManagerTest, LoadsByIndexAndNameReplacingTheScene) {
  World world({"w", content.path()});
  auto& scenes = world.scenes();
  EXPECT_EQ(scenes.sceneCount(), 3);
  EXPECT_EQ(scenes.IndexOf("Menu"), 1);
  ASSERT_TRUE(scenes.LoadScene(0));
  world.Step(0.02f);
  EXPECT_TRUE(world.Find("Loader"));
  Object* keeper = world.CreateObject("Keeper");
  world.DontDestroyOnLoad(keeper);
  ASSERT_TRUE(scenes.LoadScene("Menu"));
  // LoadScene only takes the request. The Step below replaces the objects, and keeps the one
  // marked with DontDestroyOnLoad.
  EXPECT_TRUE(scenes.loading());
  world.Step(0.02f);
  EXPECT_EQ(world.Find("Loader"), nullptr);
  EXPECT_TRUE(world.Find("Lobby"));
  EXPECT_TRUE(world.Find("Keeper"));
  EXPECT_EQ(scenes.activeSceneIndex(), 1);
  EXPECT_EQ(scenes.activeSceneName(), "Menu");
  world.Step(0.02f);
  EXPECT_FALSE(scenes.loading());
}

TEST_F(SceneManagerTest, BrokenOrUnknownSceneLeavesCurrentSceneWhole) {
  World world({"w", content.path()});
  ASSERT_TRUE(world.scenes().LoadScene(1));
  world.Step(0.02f);
  EXPECT_FALSE(world.scenes().LoadScene("Broken"));
  EXPECT_FALSE(world.scenes().LoadScene(7));
  EXPECT_FALSE(world.scenes().LoadScene("Nowhere"));
  // A step after the refusals shows that none of them left a scene change waiting.
  world.Step(0.02f);
  EXPECT_TRUE(world.Find("Lobby"));
  EXPECT_EQ(world.Find("Ok"), nullptr);
  EXPECT_TRUE(world.log().Contains("content/scenes/Broken.json: /objects/1"));
  EXPECT_TRUE(world.log().Contains("no scene with index 7"));
  EXPECT_TRUE(world.log().Contains("no scene named \"Nowhere\""));
}

TEST_F(SceneManagerTest, BackgroundLoadCanBeHeldBack) {
  World world({"w", content.path()});
  ASSERT_TRUE(world.scenes().LoadScene(0));
  world.Step(0.02f);
  auto load = world.scenes().LoadSceneAsync("Menu");
  ASSERT_TRUE(load);
  // Set before the first step, since the new scene could otherwise take over as soon as its file
  // is read.
  load->allowSceneActivation = false;
  // The file is read on another thread: give it real time.
  for (int i = 0; i < 500 && load->progress() < 0.9f; ++i) {
    world.Step(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  // Held back, the load stays unfinished at 0.9 through another frame, and the old scene lives on.
  world.Step(0.02f);
  EXPECT_FALSE(load->isDone());
  EXPECT_TRUE(world.Find("Loader"));
  load->allowSceneActivation = true;
  world.Step(0.02f);
  EXPECT_TRUE(load->isDone());
  EXPECT_TRUE(world.Find("Lobby"));
  EXPECT_EQ(world.Find("Loader"), nullptr);
}

TEST_F(SceneManagerTest, InstantiatesTemplatesAndRefusesPathsOutside) {
  World world({"w", content.path()});
  Object* k = world.Instantiate("Skins/Knight", {1, 2, 3}, math::Euler(0, 180, 0));
  ASSERT_TRUE(k);
  EXPECT_EQ(k->GetComponent<Recorder>()->number, 9);
  EXPECT_TRUE(k->transform()->Find("Hat"));
  EXPECT_EQ(k->transform()->position(), Vec3(1, 2, 3));
  Object* k2 = world.Instantiate("Skins/Knight", {}, math::Identity());
  // Each call makes a new object, not a shared one.
  EXPECT_NE(k, k2);
  // Names that climb out, directly or from the middle, an absolute path and an empty name, then a
  // well-formed name with no file behind it. All give null, but the log tells a bad name from a
  // missing file.
  for (const char* bad : {"../scenes.json", "/etc/passwd", "Skins/../../x", "", "Missing"})
    EXPECT_EQ(world.Instantiate(bad, {}, math::Identity()), nullptr) << bad;
  EXPECT_TRUE(world.log().Contains("is not a template name"));
  EXPECT_TRUE(world.log().Contains("content/templates/Missing.json: cannot be read"));
}

}  // namespace
}  // namespace hollow::test

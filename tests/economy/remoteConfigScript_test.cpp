/*
 * Runs the start-up check against a real HTTP server on the local machine and looks at how it
 * ends: the success event, the update popup, the no-connection panel, or a log line saying that it
 * stops. A test first calls Serve or PointAt to choose what the World's RemoteConfig will fetch,
 * then Start, which wakes the component and steps frames until one of those endings appears. The
 * options have to be set before Start, because waking the component begins the check. Each case
 * gets a Scene of its own, so counts and logs begin empty.
 */
#include "economy/remoteConfigScript.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "economy/EconomyFixture.h"
#include "platform/remoteconfig/Browser.h"
#include "platform/remoteconfig/ConfigServer.h"

namespace hollow {
namespace {

using remoteconfig::ConfigServer;
using remoteconfig::RemoteConfig;
using test::Inactive;

// The build's version and one that is not it.
const std::string kBuild = remoteConfigScript::BuildVersion();
// Derived from kBuild, so it has to stay below it: strings at namespace scope in one file are
// initialised in the order they are defined.
const std::string kNewer = kBuild + ".1";

// `popup` is pasted in as raw JSON, so "true" becomes the boolean true and not a string; nullptr
// leaves the key out altogether.
std::string Document(const std::string& version, const char* popup) {
  std::string doc = "{\"gameVersion\": \"" + version + "\", \"URL\": \"https://hollow.example/u\"";
  if (popup) doc += std::string(", \"Popup\": ") + popup;
  return doc + "}";
}

// One start of a scene that holds the check, against a server of the test's own.
struct Scene {
  // Serves `document` under Game_Start_Data on a free port and points the World at it.
  void Serve(const std::string& document) {
    std::string error;
    // Port 0 lets the system pick a free port, which is why the address is built from
    // server->port() afterwards.
    server =
        ConfigServer::Start({{remoteConfigScript::kDocumentKey, document}}, "127.0.0.1", 0, error);
    ASSERT_TRUE(server) << error;
    PointAt("http://127.0.0.1:" + std::to_string(server->port()));
  }
  // The 300 ms timeouts keep a failing fetch well inside the 3 s that Start is willing to wait.
  void PointAt(const std::string& address) {
    remoteconfig::RemoteConfigOptions o;
    o.address = address;
    o.connectTimeoutMs = 300;
    o.readTimeoutMs = 300;
    RemoteConfig::Of(world).SetOptions(o);
  }
  // The scene starts: its panels hidden, the check's component created; runs until
  // the check has ended one way or the other (at most 3 s of real time).
  void Start() {
    network = Inactive(world, "NoConnection");
    popup = Inactive(world, "UpdatePopup");
    Object* o = Inactive(world, "RemoteConfig");
    check = o->AddComponent<remoteConfigScript>();
    check->Network = ObjectRef(network);
    check->Popup = ObjectRef(popup);
    // A marker no served document contains: if it is still there after the run, the fetched
    // document was not taken over.
    check->allConfigData.gameVersion = "editor";
    check->onSuccesEvent.AddListener([this] { ++successes; });
    // Waking the object comes after the panels, the marker and the listener are set, so that even
    // an immediate ending is seen.
    o->SetActive(true);
    auto start = std::chrono::steady_clock::now();
    while (!ended() && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
      world.Step(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A few more frames after the first ending, so that a second success event or a second panel
    // would still show up in the checks.
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60);
  }
  // The log line is needed as a fourth ending: an unreadable document raises no event and opens no
  // panel, and without it such a case would wait the full 3 s.
  bool ended() {
    return successes > 0 || network->activeSelf() || popup->activeSelf() ||
           world.log().Contains("the start-up check stops");
  }

  World world;
  // Declared after `world` because it points at it; members are destroyed in reverse order, so the
  // server and then the scope go before the World does.
  World::Scope scope{&world};
  std::unique_ptr<ConfigServer> server;
  Object* network = nullptr;
  Object* popup = nullptr;
  remoteConfigScript* check = nullptr;
  int successes = 0;
};

TEST(RemoteConfigScriptTest, TheVersionCheckPassesOrShowsThePopup) {
  struct Case {
    std::string version;
    const char* popupFlag;  // nullptr: no "Popup" key
    bool passes;
  };
  // The popup needs both a version that differs from the build's and a "Popup" of true. A newer
  // version with false or without the key passes, and the comparison is of the whole text, so the
  // "-RC" suffix alone makes a version different.
  const Case cases[] = {
      {kBuild, "true", true},  {kBuild, "false", true}, {kNewer, "true", false},
      {kNewer, "false", true}, {kNewer, nullptr, true}, {kBuild + "-RC", "true", false},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.Serve(Document(c.version, c.popupFlag));
    scene.Start();
    std::string what = c.version + " Popup " + (c.popupFlag ? c.popupFlag : "missing");
    EXPECT_EQ(scene.successes, c.passes ? 1 : 0) << what;
    EXPECT_EQ(scene.check->Success, c.passes) << what;
    EXPECT_EQ(scene.popup->activeSelf(), !c.passes) << what;
    EXPECT_FALSE(scene.network->activeSelf()) << what;
    EXPECT_EQ(scene.world.log().Contains("DEVAM GÜNCELLEME YOK"), c.passes) << what;
    EXPECT_EQ(scene.check->allConfigData.gameVersion, c.version) << what;
    EXPECT_TRUE(
        scene.world.log().Contains("Remote data loaded and ready for use. Last fetch time "));
  }
}

TEST(RemoteConfigScriptTest, StartLogsTheRecordInUseAndTheBuildsVersion) {
  Scene scene;
  scene.Serve(Document(kBuild, "true"));
  scene.Start();
  const Log& log = scene.world.log();
  // The record is logged before the fetched one replaces it, so the line still carries the
  // "editor" marker and not the served version.
  EXPECT_TRUE(log.Contains("json:{\"Popup\":false,\"playerName\":\"\",\"gameVersion\":\"editor\""));
  EXPECT_TRUE(log.Contains("Fetching data..."));
  EXPECT_EQ(scene.successes, 1);
}

TEST(RemoteConfigScriptTest, ADeviceWithoutNetworkShowsTheNoConnectionPanelAndFetchesNothing) {
  Scene scene;
  scene.Serve(Document(kBuild, "false"));
  // The server is up and its document would pass, so the panel can only come from the forced
  // reachability, which has to be set before Start.
  RemoteConfig::Of(scene.world).ForceReachability(remoteconfig::InternetReachability::NotReachable);
  scene.Start();
  EXPECT_TRUE(scene.network->activeSelf());
  EXPECT_EQ(scene.successes, 0);
  EXPECT_FALSE(scene.world.log().Contains("Fetching data..."));
}

TEST(RemoteConfigScriptTest, AServiceThatCannotBeReachedShowsTheNoConnectionPanel) {
  Scene scene;
  {
    std::string error;
    // Started only to obtain a port that was free a moment ago; leaving the block destroys the
    // server, and the address then refuses connections.
    auto gone = ConfigServer::Start({}, "127.0.0.1", 0, error);
    ASSERT_TRUE(gone);
    scene.PointAt("http://127.0.0.1:" + std::to_string(gone->port()));
  }  // nothing listens there any more
  scene.Start();
  EXPECT_TRUE(scene.network->activeSelf());
  EXPECT_FALSE(scene.popup->activeSelf());
  EXPECT_EQ(scene.successes, 0);
  EXPECT_EQ(scene.world.log().Count("remote configuration: fetch failed"), 1u);
}

TEST(RemoteConfigScriptTest, AnUnreadableDocumentStopsTheCheckWithOneLineAndKeepsTheRecord) {
  struct Case {
    const char* what;
    std::string document;
    std::string says;
  };
  // `says` is the part of the log line that tells the reasons apart. In the "huge" case the value
  // alone is kMaxBytes long, so the key, quotes and braces around it push the document over the
  // limit.
  const Case cases[] = {
      {"empty", "", "the document is empty"},
      {"malformed", "{\"gameVersion\": ", "not JSON"},
      {"a table", "[[\"gameVersion\", \"1.0\"]]", "not a JSON object"},
      {"a string", "\"1.0\"", "not a JSON object"},
      {"a wrong type", "{\"Popup\": \"yes\"}", "\"Popup\" is not true or false"},
      {"a number for a link", "{\"URL\": 3}", "\"URL\" is not a string"},
      {"huge", "{\"İNFO\": \"" + std::string(ConfigData::kMaxBytes, 'x') + "\"}", "more than"},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.Serve(c.document);
    scene.Start();
    const Log& log = scene.world.log();
    EXPECT_EQ(log.Count("the start-up check stops"), 1u) << c.what;
    EXPECT_TRUE(log.Contains(c.says)) << c.what;
    EXPECT_EQ(scene.successes, 0) << c.what;
    EXPECT_FALSE(scene.popup->activeSelf()) << c.what;
    EXPECT_FALSE(scene.network->activeSelf()) << c.what;
    EXPECT_EQ(scene.check->allConfigData.gameVersion, "editor") << c.what;
  }
}

TEST(RemoteConfigScriptTest, TheEmbeddedDefaultPassesThisBuild) {
  Scene scene;
  remoteconfig::RemoteConfigOptions o;
  // No address is set here, so the document comes from the file shipped with the content, and its
  // version and links are checked along with the code.
  o.embeddedFile = std::string(HOLLOW_CONTENT_DIR) + "/" + remoteconfig::kEmbeddedFile;
  RemoteConfig::Of(scene.world).SetOptions(o);
  scene.Start();
  EXPECT_EQ(scene.successes, 1);
  EXPECT_TRUE(remoteconfig::Browser::IsWebLink(scene.check->allConfigData.URL));
  for (const std::string* link :
       {&scene.check->allConfigData.Discord, &scene.check->allConfigData.Instagram,
        &scene.check->allConfigData.Youtube, &scene.check->allConfigData.Twitter}) {
    EXPECT_TRUE(remoteconfig::Browser::IsWebLink(*link)) << *link;
  }
}

TEST(RemoteConfigScriptTest, TheLinkButtonsOpenOnlyWebLinks) {
  Scene scene;
  scene.Serve("{\"gameVersion\": \"" + kBuild +
              "\", \"URL\": \"https://hollow.example/u\", \"Discord\": \"file:///etc/passwd\", "
              "\"Instagram\": \"javascript:alert(1)\", \"Youtube\": \"https://hollow.example/y\", "
              "\"Twitter\": \"\"}");
  std::vector<std::string> opened;
  // The launcher stands in for the system's browser: it records the address and reports success,
  // so nothing is really opened.
  remoteconfig::Browser::SetLauncher(scene.world, [&](const std::string& url, std::string&) {
    opened.push_back(url);
    return true;
  });
  scene.Start();
  ASSERT_EQ(scene.successes, 1);
  scene.check->OPENURL();
  scene.check->OPENDC();
  scene.check->OPENINT();
  scene.check->OPENYT();
  scene.check->OPENTWIT();
  // Five buttons are pressed: the two https links arrive in the order of the calls, and the file,
  // javascript and empty links account for the three log lines below.
  EXPECT_EQ(opened,
            (std::vector<std::string>{"https://hollow.example/u", "https://hollow.example/y"}));
  EXPECT_EQ(scene.world.log().Count("is not an http(s) address"), 3u);
}

}  // namespace
}  // namespace hollow

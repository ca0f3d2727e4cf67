/*
 * Tests how a game finds its room server and how the player's name is kept. Settings are written
 * into a world's prefs, ServerConnection turns them into an address or starts a local service, and
 * NetClient then connects there. The service tests launch a real child process, so they pick a
 * free UDP port, step the worlds in real time and stop the process through a guard object. The
 * panel and name tests run on a single world and drive the components directly.
 */
#include "lobby/ServerConnection.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <thread>

#include "lobby/ConnectionSettings.h"
#include "lobby/PlayerNameInput.h"
#include "platform/engine/ChildProcess.h"
#include "platform/net/FreePorts.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "session/Actions.h"

namespace hollow {
namespace {

TEST(ServerConnectionTest, AddressesReadAsHostAndPort) {
  struct Case {
    const char* text;
    const char* host;  // nullptr: refused
    int port;
  } cases[] = {
      {"192.168.1.20:5000", "192.168.1.20", 5000},
      {"game.example:65535", "game.example", 65535},
      {"localhost", "localhost", ServerConnection::kDefaultPort},
      {"host:0", nullptr, 0},
      {"host:70000", nullptr, 0},
      {"host:", nullptr, 0},
      {":5000", nullptr, 0},
      {"", nullptr, 0},
      {"a host:5000", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    // The default port applies only when the text has no colon: "localhost" gets it, while "host:"
    // with nothing after the colon is refused. A given port must lie in 1 to 65535.
    auto a = ServerConnection::ParseAddress(c.text, ServerConnection::kDefaultPort, error);
    if (!c.host) {
      EXPECT_FALSE(a);
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
      // A refused address holds no value, so the dereferences below must not be reached.
      continue;
    }
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->host, c.host);
    EXPECT_EQ(a->port, c.port);
  }
}

TEST(ServerConnectionTest, VersionAndRatesComeFromTheSettingsAndBadRatesFallBack) {
  World world;
  auto& client = net::NetClient::Of(world);
  // With nothing stored yet, this first call shows the defaults. The second call, after the
  // writes, shows that settings are read again on each call.
  ServerConnection::ApplySettings(world, client);
  EXPECT_EQ(client.gameVersion, "1.0");
  EXPECT_EQ(client.sendRate, 20);
  EXPECT_EQ(client.serializationRate, 15);
  world.prefs().SetString(ServerConnection::kVersionKey, "1.1");
  world.prefs().SetInt(ServerConnection::kSendRateKey, 30);
  // Zero is refused for a rate: the client falls back to 15 and the log names the key and the bad
  // value, while the valid send rate of 30 beside it is still taken.
  world.prefs().SetInt(ServerConnection::kSerializationRateKey, 0);
  ServerConnection::ApplySettings(world, client);
  EXPECT_EQ(client.gameVersion, "1.1");
  EXPECT_EQ(client.sendRate, 30);
  EXPECT_EQ(client.serializationRate, 15);
  EXPECT_TRUE(world.log().Contains("\"SerializationRate\" is 0"));
}

// Stops a service a test's game started, so none outlives the test.
struct StopsService {
  int pid = 0;
  ~StopsService() {
    // The zero check matters: kill with pid 0 would signal the whole process group of the test
    // itself.
    if (pid) kill(pid, SIGTERM);
  }
};

// Frames of the games in real time until `done`, at most about three seconds.
bool Until(std::initializer_list<World*> games, const std::function<bool()>& done) {
  // Each round moves every game on by 0.01 s, so 300 rounds give 3 s of game time. The sleep
  // leaves the service, a separate process, real time to answer. A condition that already holds
  // steps nothing.
  for (int i = 0; i < 300 && !done(); ++i) {
    for (World* w : games) w->Step(0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Asked once more so that a condition met by the last step still counts; `done` must therefore
  // bear being called repeatedly.
  return done();
}

// Two games on one machine with no address: the first starts the service, the second
// finds the port taken and joins it, both reach one room, and the room lives on when
// the game that started the service ends.
TEST(ServerConnectionTest, TheSecondGameJoinsTheServiceTheFirstStartedAndItOutlivesThatGame) {
  const int port = test::FreeUdpPort();
  // Held by pointer so that this game can be ended in the middle of the test while the second one
  // goes on.
  auto first = std::make_unique<World>();
  World second;
  std::vector<ServerConnection*> connections;
  for (World* w : {first.get(), &second}) {
    w->prefs().SetInt(ServerConnection::kPortKey, port);
    w->prefs().SetInt(ServerConnection::kEmptySecondsKey, 5);
    connections.push_back(&ServerConnection::Install(*w, std::nullopt));
    net::NetClient::Of(*w).SetNickname(w == &second ? "Bora" : "Ayla");
  }
  net::NetClient& a = net::NetClient::Of(*first);
  net::NetClient& b = net::NetClient::Of(second);
  ASSERT_TRUE(a.ConnectUsingSettings());
  // The pid is copied now because connections[0] goes away with the first game. Placed before the
  // later assertions, the guard also stops the service when one of them returns early.
  StopsService stops{connections[0]->servicePid()};
  ASSERT_TRUE(b.ConnectUsingSettings());
  EXPECT_NE(stops.pid, 0);
  EXPECT_TRUE(ChildProcess::Running(stops.pid));
  EXPECT_TRUE(first->log().Contains("net: started the room service (process "));
  // Zero means this connection started no process of its own.
  EXPECT_EQ(connections[1]->servicePid(), 0);
  EXPECT_TRUE(second.log().Contains("is taken; joining the room service there"));
  ASSERT_TRUE(Until({first.get(), &second}, [&] { return a.isConnected() && b.isConnected(); }));
  ASSERT_TRUE(a.CreateRoom("crypt", {}));
  // The room must exist before the second game asks to join it by name.
  ASSERT_TRUE(Until({first.get(), &second}, [&] { return a.inRoom(); }));
  ASSERT_TRUE(b.JoinRoom("crypt"));
  ASSERT_TRUE(Until({first.get(), &second}, [&] { return a.players().size() == 2; }));

  // From here only the second game may be stepped, and connections[0] must not be used.
  first.reset();
  ASSERT_TRUE(Until({&second}, [&] { return b.players().size() == 1; }));
  EXPECT_TRUE(b.inRoom());
  EXPECT_TRUE(ChildProcess::Running(stops.pid));
}

// The service goes away after the stored empty time, the default for a bad one.
TEST(ServerConnectionTest, TheServiceStartsWithTheStoredEmptyTime) {
  struct Case {
    int stored;
    const char* passed;
    bool warned;
  } cases[] = {{5, "5", false}, {0, "30", true}, {86401, "30", true}};
  for (const Case& c : cases) {
    World world;
    // A fresh port for each case, so that a service from the case before cannot be found and
    // joined instead of a new one being started.
    world.prefs().SetInt(ServerConnection::kPortKey, test::FreeUdpPort());
    world.prefs().SetInt(ServerConnection::kEmptySecondsKey, c.stored);
    auto& connection = ServerConnection::Install(world, std::nullopt);
    // Resolving is enough to start the service; no client has to connect.
    ASSERT_TRUE(connection.Resolve());
    StopsService stops{connection.servicePid()};
    ASSERT_NE(stops.pid, 0);
    std::ifstream file("/proc/" + std::to_string(stops.pid) + "/cmdline");
    // Stream buffer iterators keep every byte, including the NULs that separate arguments in
    // cmdline.
    std::string args((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The NUL after the value makes the match a whole argument: "5" does not match "50". The
    // stored 0 and 86401 must both arrive as "30".
    EXPECT_NE(args.find(std::string("--exit-when-empty") + '\0' + c.passed + '\0'),
              std::string::npos)
        << c.stored;
    EXPECT_EQ(world.log().Contains("\"ServiceEmptySeconds\" is " + std::to_string(c.stored)),
              c.warned);
  }
}

TEST(ServerConnectionTest, AStoredAddressIsUsedAndABadOneIsReported) {
  World world;
  auto& connection = ServerConnection::Install(world, std::nullopt);
  // Stored after Install and still used, since the address is read when Resolve is called.
  world.prefs().SetString(ServerConnection::kAddressKey, "10.0.0.7:5000");
  auto to = connection.Resolve();
  ASSERT_TRUE(to);
  EXPECT_EQ(to->text(), "10.0.0.7:5000");
  EXPECT_EQ(connection.servicePid(), 0);
  world.prefs().SetString(ServerConnection::kAddressKey, "10.0.0.7:99999");
  // A bad stored address gives no result at all, rather than a fallback to a local service.
  EXPECT_FALSE(connection.Resolve());
  EXPECT_TRUE(world.log().Contains("\"ServerAddress\""));
  // An address given to the program wins over the stored one.
  World other;
  auto& fixed = ServerConnection::Install(other, ServerAddress{"example", 7});
  other.prefs().SetString(ServerConnection::kAddressKey, "10.0.0.7:5000");
  EXPECT_EQ(fixed.Resolve()->text(), "example:7");
}

// The connect panel's status line: where the connection goes (the program's address
// first), that it is being made, and why it ended.
TEST(ServerConnectionTest, TheConnectPanelSaysWhereItConnectsAndWhyItFailed) {
  const int port = test::FreeUdpPort();
  const std::string where = "127.0.0.1:" + std::to_string(port);
  World world;
  World::Scope scope(&world);
  // A different address from the one given to Install, so the status line shows which of the two
  // won.
  world.prefs().SetString(ServerConnection::kAddressKey, "10.0.0.7:5000");
  ServerConnection::Install(world, ServerAddress{"127.0.0.1", static_cast<uint16_t>(port)});
  Object* panel = world.CreateObject("ConnectPanel");
  auto* status = world.CreateObject("Status")->AddComponent<Text>();
  auto* settings = panel->AddComponent<ConnectionSettings>();
  settings->statusText = Ref<Text>(status);
  world.Step(0.02f);
  EXPECT_EQ(status->text, "Server: " + where);

  // True here means only that the attempt began, as nothing listens on the port.
  ASSERT_TRUE(net::NetClient::Of(world).ConnectUsingSettings());
  world.Step(0.02f);
  EXPECT_EQ(status->text, "Connecting to " + where + "...");
  // Nothing listens there; the transport gives up only after seconds, so its
  // callback is raised here.
  settings->OnDisconnected(net::DisconnectCause::CouldNotConnect);
  EXPECT_EQ(status->text, "<color=red>Could not reach the server at " + where + "</color>");

  // A disconnect the client asked for is no failure, so it reads as the plain "Server:" line
  // without the red markup.
  struct Case {
    net::DisconnectCause cause;
    const char* says;
  } cases[] = {
      {net::DisconnectCause::ClientRequest, "Server: h:1"},
      {net::DisconnectCause::ConnectionLost, "<color=red>Lost the connection to h:1</color>"},
      {net::DisconnectCause::GameVersionMismatch,
       "<color=red>The server at h:1 runs another version of the game</color>"},
      {net::DisconnectCause::ServerFull, "<color=red>The server at h:1 is full</color>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConnectionSettings::DisconnectText(c.cause, "h:1"), c.says)
        << net::CauseName(c.cause);
}

// Counts name announcements. It unsubscribes on destruction so that the action keeps no callback
// into a destroyed component.
struct NameHeard : Behaviour {
  HOLLOW_COMPONENT(NameHeard, Behaviour)
 public:
  int heard = 0;
  void Heard() { ++heard; }
  void Awake() override { Actions::onNameChange.Subscribe(this, &NameHeard::Heard); }
  void OnDestroy() override { Actions::onNameChange.Unsubscribe(this, &NameHeard::Heard); }
};
HOLLOW_TYPE(NameHeard) {
  t.Operation("Heard", &NameHeard::Heard);
}

TEST(PlayerNameInputTest, TheNameIsLoadedKeptAndAnnounced) {
  World world;
  World::Scope scope(&world);
  world.prefs().SetString(PlayerNameInput::kPlayerNameKey, "");
  Object* o = world.CreateObject("Name");
  auto* field = o->AddComponent<InputField>();
  auto* button = o->AddComponent<Button>();
  auto* heard = o->AddComponent<NameHeard>();
  auto* input = o->AddComponent<PlayerNameInput>();
  input->nameInputField = Ref<InputField>(field);
  input->continueButton = Ref<Button>(button);
  world.Step(0.02f);
  EXPECT_FALSE(button->interactable);  // an empty name
  // One letter is enough to enable the button.
  input->SetPlayerName("A");
  EXPECT_TRUE(button->interactable);
  field->SetText("Ayla");
  input->SavePlayerName();
  EXPECT_EQ(world.prefs().GetString(PlayerNameInput::kPlayerNameKey), "Ayla");
  EXPECT_EQ(PlayerNameInput::DisplayName(), "Ayla");
  // Exactly one announcement over loading, setting and saving together.
  EXPECT_EQ(heard->heard, 1);
  input->SetUpInputField();
  EXPECT_EQ(field->text, "Ayla");
}

}  // namespace
}  // namespace hollow

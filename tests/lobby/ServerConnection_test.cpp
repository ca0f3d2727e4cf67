#include "lobby/ServerConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "lobby/ConnectionSettings.h"
#include "lobby/PlayerNameInput.h"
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
    auto a = ServerConnection::ParseAddress(c.text, ServerConnection::kDefaultPort, error);
    if (!c.host) {
      EXPECT_FALSE(a);
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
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
  ServerConnection::ApplySettings(world, client);
  EXPECT_EQ(client.gameVersion, "1.0");
  EXPECT_EQ(client.sendRate, 20);
  EXPECT_EQ(client.serializationRate, 15);
  world.prefs().SetString(ServerConnection::kVersionKey, "1.1");
  world.prefs().SetInt(ServerConnection::kSendRateKey, 30);
  world.prefs().SetInt(ServerConnection::kSerializationRateKey, 0);
  ServerConnection::ApplySettings(world, client);
  EXPECT_EQ(client.gameVersion, "1.1");
  EXPECT_EQ(client.sendRate, 30);
  EXPECT_EQ(client.serializationRate, 15);
  EXPECT_TRUE(world.log().Contains("\"SerializationRate\" is 0"));
}

// Two games on one machine with no address: the first hosts, the second finds the
// port taken and joins it, and both reach one lobby.
TEST(ServerConnectionTest, TheSecondGameJoinsTheServiceTheFirstHosts) {
  const int port = test::FreeUdpPort();
  World first, second;
  std::vector<ServerConnection*> connections;
  for (World* w : {&first, &second}) {
    w->prefs().SetInt(ServerConnection::kPortKey, port);
    connections.push_back(&ServerConnection::Install(*w, std::nullopt));
    net::NetClient::Of(*w).SetNickname(w == &first ? "Ayla" : "Bora");
  }
  ASSERT_TRUE(net::NetClient::Of(first).ConnectUsingSettings());
  ASSERT_TRUE(net::NetClient::Of(second).ConnectUsingSettings());
  EXPECT_TRUE(connections[0]->hosting());
  EXPECT_FALSE(connections[1]->hosting());
  EXPECT_TRUE(second.log().Contains("is taken; joining the room service there"));
  auto both = [&] {
    return net::NetClient::Of(first).isConnected() && net::NetClient::Of(second).isConnected();
  };
  for (int i = 0; i < 300 && !both(); ++i) {
    first.Step(0.01f);
    second.Step(0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(both());
  ASSERT_TRUE(net::NetClient::Of(first).CreateRoom("crypt", {}));
  for (int i = 0; i < 300 && !net::NetClient::Of(first).inRoom(); ++i) {
    first.Step(0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(net::NetClient::Of(second).JoinRoom("crypt"));
  for (int i = 0; i < 300 && net::NetClient::Of(first).players().size() < 2; ++i) {
    first.Step(0.01f);
    second.Step(0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(net::NetClient::Of(first).players().size(), 2u);
}

TEST(ServerConnectionTest, AStoredAddressIsUsedAndABadOneIsReported) {
  World world;
  auto& connection = ServerConnection::Install(world, std::nullopt);
  world.prefs().SetString(ServerConnection::kAddressKey, "10.0.0.7:5000");
  auto to = connection.Resolve();
  ASSERT_TRUE(to);
  EXPECT_EQ(to->text(), "10.0.0.7:5000");
  EXPECT_FALSE(connection.hosting());
  world.prefs().SetString(ServerConnection::kAddressKey, "10.0.0.7:99999");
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
  world.prefs().SetString(ServerConnection::kAddressKey, "10.0.0.7:5000");
  ServerConnection::Install(world, ServerAddress{"127.0.0.1", static_cast<uint16_t>(port)});
  Object* panel = world.CreateObject("ConnectPanel");
  auto* status = world.CreateObject("Status")->AddComponent<Text>();
  auto* settings = panel->AddComponent<ConnectionSettings>();
  settings->statusText = Ref<Text>(status);
  world.Step(0.02f);
  EXPECT_EQ(status->text, "Server: " + where);

  ASSERT_TRUE(net::NetClient::Of(world).ConnectUsingSettings());
  world.Step(0.02f);
  EXPECT_EQ(status->text, "Connecting to " + where + "...");
  // Nothing listens there; the transport gives up only after seconds, so its
  // callback is raised here.
  settings->OnDisconnected(net::DisconnectCause::CouldNotConnect);
  EXPECT_EQ(status->text, "<color=red>Could not reach the server at " + where + "</color>");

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
  input->SetPlayerName("A");
  EXPECT_TRUE(button->interactable);
  field->SetText("Ayla");
  input->SavePlayerName();
  EXPECT_EQ(world.prefs().GetString(PlayerNameInput::kPlayerNameKey), "Ayla");
  EXPECT_EQ(PlayerNameInput::DisplayName(), "Ayla");
  EXPECT_EQ(heard->heard, 1);
  input->SetUpInputField();
  EXPECT_EQ(field->text, "Ayla");
}

}  // namespace
}  // namespace hollow

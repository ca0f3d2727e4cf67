// Without a transport of its own a bot goes where the player's connection goes: the
// room service the player's game started on this machine, over UDP like any player.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "bots/BotHost.h"
#include "lobby/ServerConnection.h"
#include "platform/net/FreePorts.h"
#include "platform/net/NetClient.h"
#include "session/vocabulary.h"

namespace hollow::test {
namespace {

// Frames of real time until `done`, at most about three seconds.
bool Until(World& world, const std::function<bool()>& done) {
  for (int i = 0; i < 1000 && !done(); ++i) {
    world.Step(0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  return done();
}

TEST(BotHostTest, ABotJoinsTheRoomOnTheServiceThePlayersGameStarted) {
  World world;
  world.prefs().SetInt(ServerConnection::kPortKey, FreeUdpPort());
  world.prefs().SetInt(ServerConnection::kEmptySecondsKey, 5);
  auto& connection = ServerConnection::Install(world, std::nullopt);
  net::NetClient& client = net::NetClient::Of(world);
  client.SetNickname("Ayla");
  std::string error;
  // Not in a room: nothing to join.
  EXPECT_FALSE(BotHost::Of(world).AddBot("", error));
  EXPECT_EQ(error, "bots join only the room you are in");

  ASSERT_TRUE(client.ConnectUsingSettings());
  // None outlives the test.
  struct Stops {
    int pid;
    ~Stops() {
      if (pid) kill(pid, SIGTERM);
    }
  } stops{connection.servicePid()};
  EXPECT_NE(stops.pid, 0);
  ASSERT_TRUE(Until(world, [&] { return client.isConnected(); }));
  net::RoomOptions options;
  options.maxPlayers = 2;
  ASSERT_TRUE(client.CreateRoom("crypt", std::move(options)));
  ASSERT_TRUE(Until(world, [&] { return client.inRoom(); }));
  ASSERT_TRUE(BotHost::Of(world).AddBot("", error)) << error;
  EXPECT_FALSE(BotHost::Of(world).AddBot("", error));  // its seat is taken already
  EXPECT_EQ(error, "the room has no free seat for a bot");

  auto ready = [&] {
    if (client.players().size() != 2) return false;
    const net::PlayerInfo& bot = client.players()[1];
    return session::ReadProperty<bool>(bot.properties, session::keys::isReady) == true;
  };
  ASSERT_TRUE(Until(world, ready));
  EXPECT_EQ(client.players()[1].nickname, "Bot 2");
  EXPECT_EQ(BotHost::Of(world).size(), 1);
}

}  // namespace
}  // namespace hollow::test

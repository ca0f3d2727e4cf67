/*
 * Checks the ping text of a PingDisplay in a bare world, first offline and then online, one step
 * after each switch.
 */
#include "ui/PingDisplay.h"

#include <gtest/gtest.h>

#include "platform/engine/World.h"
#include "platform/net/NetClient.h"

namespace hollow {
namespace {

TEST(PingDisplayTest, OfflinePlayShowsNoPingAndOnlinePlayShowsIt) {
  World world;
  World::Scope scope(&world);
  Object* o = world.CreateObject("Ping");
  auto* ping = o->AddComponent<PingDisplay>();
  ping->pingText = o->AddComponent<Text>();
  net::NetClient& net = net::NetClient::Of(world);
  net.SetOfflineMode(true);
  world.Step(0.02f);
  EXPECT_EQ(ping->pingText->text, "");
  net.SetOfflineMode(false);
  world.Step(0.02f);
  // rfind from position 0 tests only the beginning, since the value that follows is not fixed.
  EXPECT_EQ(ping->pingText->text.rfind("Ping: ", 0), 0u) << ping->pingText->text;
}

}  // namespace
}  // namespace hollow

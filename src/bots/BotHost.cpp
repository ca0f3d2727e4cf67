#include "bots/BotHost.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "bots/BotBrain.h"
#include "lobby/ServerConnection.h"
#include "platform/engine/SceneManager.h"
#include "session/vocabulary.h"
#include "tools/GameRunner.h"

namespace hollow {
namespace {

namespace keys = session::keys;

}  // namespace

struct BotHost::Bot {
  std::string name;
  std::string room;
  std::string password;
  std::unique_ptr<World> world;
  std::unique_ptr<GameRunner> runner;
  bool joinSent = false;
  bool joined = false;
  double waited = 0;  // seconds spent connecting and joining
  net::NetClient& client() const { return net::NetClient::Of(*world); }
};

BotHost& BotHost::Of(World& world) {
  if (auto* host = world.system<BotHost>()) return *host;
  return world.AddSystem<BotHost>(world);
}

BotHost::BotHost(World& world) : world_(world) {}

BotHost::~BotHost() {
  for (auto& bot : bots_) {
    World::Scope scope(bot->world.get());
    bot->world->Quit();
  }
}

World& BotHost::world(int i) {
  return *bots_.at(static_cast<size_t>(i))->world;
}

int BotHost::pending() const {
  return static_cast<int>(
      std::count_if(bots_.begin(), bots_.end(), [](const auto& b) { return !b->joined; }));
}

bool BotHost::AddBot(const std::string& password, std::string& error) {
  net::NetClient& player = net::NetClient::Of(world_);
  const net::RoomInfo* room = player.room();
  if (!player.inRoom() || !room) {
    error = "bots join only the room you are in";
    return false;
  }
  size_t coming = static_cast<size_t>(pending());
  if (static_cast<int32_t>(player.players().size() + coming) >= room->maxPlayers) {
    error = "the room has no free seat for a bot";
    return false;
  }
  std::optional<ServerAddress> address;
  if (!factory_) {
    auto* connection = world_.system<ServerConnection>();
    address = connection ? connection->Resolve() : std::nullopt;
    if (!address) {
      error = "there is no room service for a bot to reach";
      return false;
    }
  }
  auto bot = std::make_unique<Bot>();
  // Numbered after the seats, so the first bot beside a lone host is "Bot 2",
  // and never a name already in the room.
  auto taken = [&](const std::string& name) {
    return std::any_of(player.players().begin(), player.players().end(),
                       [&](const net::PlayerInfo& p) { return p.nickname == name; }) ||
           std::any_of(bots_.begin(), bots_.end(), [&](const auto& b) { return b->name == name; });
  };
  size_t number = player.players().size() + coming + 1;
  while (taken("Bot " + std::to_string(number))) ++number;
  bot->name = "Bot " + std::to_string(number);
  bot->room = room->name;
  bot->password = password;
  // Stored settings in memory: a bot keeps nothing on this machine.
  bot->world = std::make_unique<World>(WorldOptions{"bot" + std::to_string(++made_), "", ""});
  World& w = *bot->world;
  {
    World::Scope scope(&w);
    bot->runner = std::make_unique<GameRunner>(w, false);
    std::string name = bot->name;
    Log* owner = &world_.log();
    // Only what went wrong reaches the player's log, marked with the bot's name.
    w.log().SetSink([name, owner](const LogEntry& e) {
      if (e.level != LogLevel::Info) owner->Write(e.level, name + ": " + e.text);
    });
    net::NetClient& c = net::NetClient::Of(w);
    if (factory_) {
      c.SetTransportFactory(factory_);
    } else {
      ServerConnection::Install(w, address);
    }
    c.sendRate = player.sendRate;
    c.serializationRate = player.serializationRate;
    c.gameVersion = player.gameVersion;
    c.SetNickname(bot->name);
    c.automaticallySyncScene = true;
    BotBrain::Attach(w, bot->name).PreferBike(bots_.size() % 2 == 0);
    if (!c.ConnectUsingSettings()) {
      error = bot->name + " could not connect to the room service";
      return false;
    }
  }
  world_.log().Info(bot->name + " is joining " + bot->room);
  bots_.push_back(std::move(bot));
  return true;
}

void BotHost::StepBot(Bot& bot, float seconds) {
  net::NetClient& c = bot.client();
  if (!bot.joined) bot.waited += seconds;
  if (c.isConnected() && !c.inRoom() && !bot.joinSent) {
    // As joining sets them: the first skin, not alive before the first day.
    PropertyTable joining;
    joining[std::string(keys::PlayerSkin)] = Value(static_cast<int32_t>(0));
    joining[std::string(keys::isLive)] = Value(false);
    c.SetLocalPlayerProperties(std::move(joining));
    bot.joinSent = c.JoinRoom(bot.room, bot.password);
  }
  if (c.inRoom()) bot.joined = true;
  // In the room view it gets ready again whenever its readiness was taken back.
  SceneManager& scenes = bot.world->scenes();
  bool onMap = scenes.activeSceneIndex() > session::kMenuSceneIndex || scenes.loading();
  const net::PlayerInfo* me = c.localPlayer();
  if (c.inRoom() && !onMap && me &&
      session::ReadProperty<bool>(me->properties, keys::isReady) != true)
    session::SetLocalPlayerProperty(c, keys::isReady, true);
  bot.world->Step(seconds);
}

void BotHost::LateFrame() {
  float seconds = world_.time().unscaledDeltaTime;
  for (auto& bot : bots_) {
    World::Scope scope(bot->world.get());
    StepBot(*bot, seconds);
  }
  // A bot whose join failed or that left the room goes, and so do they all when the
  // player leaves it: bots keep nobody's room open.
  net::NetClient& player = net::NetClient::Of(world_);
  auto gone = [&](const std::unique_ptr<Bot>& bot) {
    net::NetClient& c = bot->client();
    bool failed = !bot->joined && bot->waited > kJoinSeconds;
    bool left = bot->joined && !c.inRoom();
    bool alone = !player.inRoom() || !player.room() || player.room()->name != bot->room;
    if (!failed && !left && !alone) return false;
    if (failed || left)
      world_.log().Warning(bot->name + (failed ? " could not join " : " left ") + bot->room);
    World::Scope scope(bot->world.get());
    if (c.isConnected()) c.Disconnect();
    bot->world->Quit();
    return true;
  };
  bots_.erase(std::remove_if(bots_.begin(), bots_.end(), gone), bots_.end());
}

}  // namespace hollow

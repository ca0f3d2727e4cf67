/*
 * Plays a whole match between bots inside one process. The constructor gives each bot its own
 * World and client and, when no server address is given, sets up an in-memory room service for
 * them. Start then leads them through connecting, the room, readiness and the map load, and Play
 * steps frames until a result. Waiting is done by stepping too, since the bots' Worlds, the hub
 * and the service move on only inside Step. The first bot is the host, and the day, the deaths and
 * the result are read from its World, with a World::Scope entered before PlayerManager::instance
 * is used.
 */
#include "bots/BotMatch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "bots/BotBrain.h"
#include "interaction/MainDoor.h"
#include "platform/engine/SceneManager.h"
#include "platform/net/MemoryHub.h"
#include "platform/net/NetClient.h"
#include "platform/net/ServiceHost.h"
#include "session/PlayerManager.h"
#include "session/vocabulary.h"
#include "tools/GameRunner.h"

namespace hollow {
namespace {

namespace keys = session::keys;

constexpr const char* kRoom = "bots";

}  // namespace

// The World owns the brain, so `brain` is a plain pointer, good only while `world` lives. `runner`
// comes after `world` so that it is destroyed first, while the World it was built on still exists.
struct BotMatch::Bot {
  std::string name;
  std::unique_ptr<World> world;
  std::unique_ptr<GameRunner> runner;
  BotBrain* brain = nullptr;
  net::NetClient& client() const { return net::NetClient::Of(*world); }
};

// `paced_` reads the member `server_`, not the parameter, which has been moved from by then; this
// works because the class declares `server_` before `paced_`.
BotMatch::BotMatch(int bots, Output output, std::optional<ServerAddress> server,
                   std::optional<uint64_t> seed)
    : output_(std::move(output)), server_(std::move(server)), paced_(server_.has_value()) {
  if (!server_) {
    hub_ = std::make_unique<net::MemoryHub>();
    service_ =
        std::make_unique<net::ServiceHost>(hub_->Listen(), net::ServiceConfig{}, &serviceLog_);
  }
  bots = std::clamp(bots, 1, kMaxBots);
  for (int i = 0; i < bots; ++i) {
    auto bot = std::make_unique<Bot>();
    bot->name = "Bot " + std::to_string(i + 1);
    // Stored settings in memory: a bot's match pays nobody's coins.
    bot->world = std::make_unique<World>(WorldOptions{"bot" + std::to_string(i + 1), "", ""});
    World& w = *bot->world;
    // Gives every bot a number of its own, also across neighbouring seeds: seed 3 yields 12 to 15,
    // and seed 4 starts at 16.
    if (seed) w.SetSeed(*seed * kMaxBots + static_cast<uint64_t>(i));
    w.time().fixedDeltaTime = kFrame;
    World::Scope scope(&w);
    bot->runner = std::make_unique<GameRunner>(w, false);
    // The sink keeps its own copy of the name, since `bot` is a loop local and is moved from at
    // the end of the pass.
    std::string name = bot->name;
    // Only what went wrong, and whose it was; the game's chatter stays in the World.
    w.log().SetSink([name](const LogEntry& e) {
      if (e.level != LogLevel::Info)
        std::fprintf(stderr, "%s: %s: %s\n", name.c_str(), LevelName(e.level), e.text.c_str());
    });
    net::NetClient& c = net::NetClient::Of(w);
    if (hub_) {
      net::MemoryHub* hub = hub_.get();
      c.SetTransportFactory([hub] { return hub->NewClient(); });
    } else {
      ServerConnection::Install(w, server_);
    }
    c.SetNickname(bot->name);
    c.automaticallySyncScene = true;
    bot->brain = &BotBrain::Attach(w, bot->name);
    // Odd indices take the bike first: of four bots, Bot 2 and Bot 4, while Bot 1 and Bot 3 start
    // on the main door.
    bot->brain->PreferBike(i % 2 == 1);
    // The day told is the host's, whichever bot speaks. The callback holds `this`, so the match
    // has to stay at one address while its Worlds live.
    bot->brain->SetOutput(
        [this](const std::string& line) { Tell("day " + std::to_string(day()) + ": " + line); });
    bots_.push_back(std::move(bot));
  }
}

BotMatch::~BotMatch() {
  for (auto& bot : bots_) {
    World::Scope scope(bot->world.get());
    bot->world->Quit();
  }
  // The worlds go before the service they talk to.
  bots_.clear();
}

World& BotMatch::world(int i) {
  return *bots_.at(static_cast<size_t>(i))->world;
}

BotBrain& BotMatch::brain(int i) {
  return *bots_.at(static_cast<size_t>(i))->brain;
}

void BotMatch::Tell(const std::string& line) {
  if (output_) output_(line);
}

void BotMatch::Step() {
  using Clock = std::chrono::steady_clock;
  // Taken before the work, so the time spent stepping counts towards the frame. A frame that
  // overruns does not sleep, and the time lost is not made up later.
  Clock::time_point due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(kFrame));
  for (auto& bot : bots_) bot->world->Step(kFrame);
  if (hub_) {
    hub_->Advance(kFrame);
    service_->Pump(0);
  }
  // Negative until Start has succeeded, so no days or deaths are told while the room gathers.
  if (loadedAt_ >= 0) Watch();
  if (paced_) std::this_thread::sleep_until(due);
}

// Counts simulated time in frames, not clock time. `done` is asked before each frame and once more
// after the last, so a condition met by the final frame still counts.
bool BotMatch::StepUntil(const std::function<bool()>& done, double seconds) {
  for (double t = 0; t < seconds; t += kFrame) {
    if (done()) return true;
    Step();
  }
  return done();
}

void BotMatch::OpenTo(std::string name, int players) {
  roomName_ = std::move(name);
  seats_ = players;
}

// Each stage waits for the one before it. A failure returns at once with `error` set and leaves
// `loadedAt_` negative, so seconds() stays 0.
bool BotMatch::Start(int32_t map, int32_t mode, std::string& error) {
  Bot& host = *bots_.front();
  std::optional<Map> found;
  {
    World::Scope scope(host.world.get());
    found = host.runner->FindMap(map, error);
  }
  if (!found) return false;
  auto connected = [&] {
    return std::all_of(bots_.begin(), bots_.end(),
                       [](const auto& b) { return b->client().isConnected(); });
  };
  for (auto& bot : bots_) {
    World::Scope scope(bot->world.get());
    bot->client().ConnectUsingSettings();
  }
  if (!StepUntil(connected, 20)) {
    error = "the bots could not connect to the room service";
    return false;
  }
  for (size_t i = 0; i < bots_.size(); ++i) {
    // As joining sets them: the skin worn (one each) and not alive before the first day.
    PropertyTable joining;
    joining[std::string(keys::PlayerSkin)] = Value(static_cast<int32_t>(i));
    joining[std::string(keys::isLive)] = Value(false);
    bots_[i]->client().SetLocalPlayerProperties(std::move(joining));
  }
  net::RoomOptions options;
  const bool shared = !roomName_.empty();
  // Never fewer seats than bots: four bots opened to 2 players still get 4, opened to 6 they get
  // 6. Unshared, the seats equal the bots and the later wait for others is skipped.
  const size_t seats = std::max(bots_.size(), static_cast<size_t>(shared ? seats_ : 0));
  options.customProperties = {{std::string(keys::map), Value(found->m_MapID)},
                              {std::string(keys::privateRoom), Value(!shared)},
                              {std::string(keys::password), Value(std::string())},
                              {std::string(keys::mode), Value(mode)},
                              {std::string(keys::GameStarted), Value(false)}};
  options.maxPlayers = static_cast<int32_t>(seats);
  for (auto key : session::kLobbyKeys) options.lobbyKeys.emplace_back(key);
  // On a shared service another match may hold the name: one of this process's own.
  std::string room = shared ? roomName_ : kRoom;
  if (server_ && !shared)
    room += "-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  if (!host.client().CreateRoom(room, std::move(options)) ||
      !StepUntil([&] { return host.client().inRoom(); }, 10)) {
    error = "the host bot could not open a room";
    return false;
  }
  for (size_t i = 1; i < bots_.size(); ++i) {
    Bot& guest = *bots_[i];
    if (!guest.client().JoinRoom(room) || !StepUntil([&] { return guest.client().inRoom(); }, 10)) {
      error = guest.name + " could not join the room";
      return false;
    }
  }
  // A guest knowing it is in the room does not mean the host has heard of it yet. More players
  // than bots is fine, as others may already have joined a shared room.
  if (!StepUntil([&] { return host.client().players().size() >= bots_.size(); }, 10)) {
    error = "the room did not gather every bot";
    return false;
  }
  for (auto& bot : bots_) session::SetLocalPlayerProperty(bot->client(), keys::isReady, true);
  // The condition is never true, so this just runs four frames for the readiness to travel, and
  // its result means nothing.
  StepUntil([] { return false; }, 0.2);
  if (seats > bots_.size()) {
    Tell("room " + room + " waits for " + std::to_string(seats) + " players, every one ready");
    // Asked anew each frame, so a player who leaves or takes readiness back reopens the wait. A
    // player without the property counts as not ready.
    auto gathered = [&] {
      const auto& players = host.client().players();
      return players.size() >= seats &&
             std::all_of(players.begin(), players.end(), [](const net::PlayerInfo& p) {
               return session::ReadProperty<bool>(p.properties, keys::isReady).value_or(false);
             });
    };
    if (!StepUntil(gathered, kGatherSeconds)) {
      error = "the room did not gather " + std::to_string(seats) + " ready players";
      return false;
    }
  }
  {
    // Only the host loads the level; the other bots follow through `automaticallySyncScene`, set
    // in the constructor.
    World::Scope scope(host.world.get());
    host.client().LoadLevel(found->m_MapSceneID);
  }
  auto loaded = [&] {
    return std::all_of(bots_.begin(), bots_.end(), [&](const auto& b) {
      return b->world->scenes().activeSceneIndex() == found->m_MapSceneID &&
             !b->world->scenes().loading();
    });
  };
  if (!StepUntil(loaded, kGatherSeconds)) {
    error = "the map's scene did not load for every bot";
    return false;
  }
  loadedAt_ = host.world->time().time;
  return true;
}

double BotMatch::seconds() const {
  return loadedAt_ < 0 ? 0 : bots_.front()->world->time().time - loadedAt_;
}

int BotMatch::day() const {
  World::Scope scope(bots_.front()->world.get());
  PlayerManager* director = PlayerManager::instance;
  return director ? director->currentDay : 0;
}

bool BotMatch::over() const {
  World::Scope scope(bots_.front()->world.get());
  PlayerManager* director = PlayerManager::instance;
  return director && director->matchOver();
}

std::string BotMatch::Result() const {
  const std::string head = "match result: ";
  if (!over()) return head + "unfinished";
  World& host = *bots_.front()->world;
  World::Scope scope(&host);
  PlayerManager* director = PlayerManager::instance;
  std::string day = std::to_string(director->currentDay);
  // The director is not null here, as over() is true only with one. A win is told by the active
  // win screen, and one without the main door opening counts as the bike's.
  Object* win = director->winUI.get();
  if (!win || !win->activeSelf()) return head + "lost after day " + day;
  auto* door = host.FindObjectOfType<MainDoor>(true);
  return head + (door && door->opening() ? "won by main door" : "won by bike") + " on day " + day;
}

void BotMatch::Watch() {
  World& host = *bots_.front()->world;
  int today = day();
  if (today > toldDay_) {
    toldDay_ = today;
    Tell("day " + std::to_string(today) + " begins");
  }
  for (const net::PlayerInfo& p : net::NetClient::Of(host).players()) {
    bool live = session::ReadProperty<bool>(p.properties, keys::isLive).value_or(false);
    // The first sight of a player only records its state, so one not yet alive is not told as a
    // death. After that only a change from live to not live is told: live, dead, dead gives one
    // line, and a revival arms it again.
    auto [at, added] = alive_.try_emplace(p.actor, live);
    if (!added && at->second && !live)
      Tell("day " + std::to_string(today) + ": " + p.nickname + " died");
    at->second = live;
  }
}

// Needs a Start that succeeded, because the limit is measured by seconds(), which stays 0 before
// the map has loaded.
std::string BotMatch::Play(std::optional<double> seconds) {
  while (!over() && (!seconds || this->seconds() < *seconds)) {
    // Without a time limit, this is the only way out of the loop besides the match ending.
    if (bots_.front()->world->scenes().activeSceneIndex() == session::kMenuSceneIndex) break;
    Step();
  }
  if (!over())
    for (const auto& bot : bots_) Tell(bot->name + " is " + bot->brain->Status());
  return Result();
}

}  // namespace hollow

#pragma once
// A whole match played by bots: one client World per bot, all in this process, the
// first the room's host. On the memory transport the room service runs here too and
// the frames are fixed and as fast as the machine allows; with a service address
// each bot is its own connection to it and the frames keep to the real clock.
// It tells what happens (each day, each death, each escape step) and ends with the
// result line.
//
//   BotMatch match(4, print);
//   if (match.Start(map, mode, error)) print(match.Play(seconds));

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lobby/ServerConnection.h"
#include "platform/engine/World.h"

namespace hollow {

class BotBrain;
class GameRunner;

namespace net {
class MemoryHub;
class ServiceHost;
}  // namespace net

class BotMatch {
 public:
  static constexpr int kMaxBots = 4;  ///< the largest room the room form makes
  /// Seconds a frame, and a physics step: nobody sees a bot's World, so 20 of each a
  /// second do, the rate its client sends at (a player's game steps its physics 50
  /// times a second).
  static constexpr float kFrame = 1.0f / 20;
  /// Seconds of game time the room may take to gather and load the map.
  static constexpr double kGatherSeconds = 60;
  using Output = std::function<void(const std::string& line)>;

  /// `bots` from 1 to kMaxBots; `server` empty: the service in this process. With a
  /// `seed`, every bot's World draws its random numbers from it (World::SetSeed): on
  /// the memory transport the same seed plays the same match.
  BotMatch(int bots, Output output, std::optional<ServerAddress> server = std::nullopt,
           std::optional<uint64_t> seed = std::nullopt);
  ~BotMatch();
  BotMatch(const BotMatch&) = delete;
  BotMatch& operator=(const BotMatch&) = delete;

  /// Before Start: the host opens the room `name`, listed, with seats for `players`
  /// (at least the bots), and loads the map only once that many players are in it,
  /// every one ready; players of other games join it from their room browser.
  void OpenTo(std::string name, int players);

  /// Connects every bot, the host opens a room for the map of catalogue identifier
  /// `map` in room mode `mode` (0..3), the others join, and the host loads the map.
  /// False with `error` when the map is unknown or the room could not be gathered.
  bool Start(int32_t map, int32_t mode, std::string& error);
  /// One frame of every bot's World (and the service's turn).
  void Step();
  /// Frames until the match ends or `seconds` of game time have passed since the
  /// map loaded; the result line.
  std::string Play(std::optional<double> seconds);

  /// The match was won or lost on the host.
  bool over() const;
  /// "match result: won by bike on day D", "... won by main door on day D",
  /// "... lost after day D" or "... unfinished".
  std::string Result() const;
  /// The host's day: 0 before the first.
  int day() const;
  /// Game seconds since the map loaded.
  double seconds() const;

  int size() const { return static_cast<int>(bots_.size()); }
  World& world(int i);
  BotBrain& brain(int i);

 private:
  struct Bot;
  bool StepUntil(const std::function<bool()>& done, double seconds);
  void Watch();
  void Tell(const std::string& line);

  Output output_;
  std::optional<ServerAddress> server_;
  Log serviceLog_;
  std::unique_ptr<net::MemoryHub> hub_;
  std::unique_ptr<net::ServiceHost> service_;
  std::vector<std::unique_ptr<Bot>> bots_;
  std::string roomName_;  // empty: one of this process's own, unlisted
  int seats_ = 0;         // players the room waits for; 0: the bots alone
  double loadedAt_ = -1;  // the host's game time when the map came in
  int toldDay_ = 0;
  std::map<int32_t, bool> alive_;  // by actor, as last told
  bool paced_ = false;
};

}  // namespace hollow

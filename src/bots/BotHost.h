#pragma once
// Bots for company in a player's room: each is its own client World, a real member of
// the room, connected to the same room service as the player and stepped in the
// player's frame, right after it. A bot joins the room the player is in, gets ready
// on its own, follows the host's scene and plays the match with its BotBrain.
//
//   BotHost::Of(world).AddBot(error);  // "Bot 2" joins the player's room

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/World.h"
#include "platform/net/NetClient.h"

namespace hollow {

class BotHost : public WorldSystem {
 public:
  static constexpr SystemPhase kPhase = SystemPhase::Network;
  /// Seconds a bot may take to connect and join before it is given up.
  static constexpr double kJoinSeconds = 10;

  /// The host of `world`, made on first use.
  static BotHost& Of(World& world);

  explicit BotHost(World& world);
  ~BotHost() override;
  BotHost(const BotHost&) = delete;
  BotHost& operator=(const BotHost&) = delete;

  /// How the bots reach the room service; unset, they go where the player's
  /// ServerConnection goes (without an address, the service on this machine).
  void SetTransportFactory(net::NetClient::TransportFactory factory) {
    factory_ = std::move(factory);
  }

  /// Starts one bot that joins the room the player is in, with `password` for a locked
  /// one. False with `error` when the player is not in a room or it has no free seat.
  bool AddBot(const std::string& password, std::string& error);

  int size() const { return static_cast<int>(bots_.size()); }
  /// Bots started that are not in the room yet: their seats are taken all the same.
  int pending() const;
  World& world(int i);

  /// Steps every bot's World by the frame's real seconds; drops a bot whose join failed.
  void LateFrame() override;

 private:
  struct Bot;
  void StepBot(Bot& bot, float seconds);

  World& world_;
  net::NetClient::TransportFactory factory_;
  std::vector<std::unique_ptr<Bot>> bots_;
  int made_ = 0;
};

}  // namespace hollow

#pragma once
// The limits of the room service, and how a server sets them from its command line
// or a file of `name = value` lines (the names are the flags without their dashes).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/Protocol.h"

namespace hollow::net {

/// Every limit holds against any input: past one the service refuses, drops or
/// disconnects; it never crashes or grows without bound.
struct ServiceLimits {
  // ---- size of the service
  int maxRooms = 1000;         ///< rooms at once
  int maxPlayersPerRoom = 16;  ///< also the size of a room created with 0
  int maxPeers = 4000;         ///< connected peers, in rooms or not
  /// Connections from one address: a household or a LAN party, not a server's worth.
  int maxPeersPerAddress = 8;

  // ---- size of what one message may hold
  int maxPropertyEntries = 64;         ///< keys in one room or player table
  size_t maxPropertyBytes = 8 * 1024;  ///< encoded size of one table
  /// Encoded size of the properties a room shows in the lobby: room browsers show a
  /// map and a mode, and every lobby peer gets them for every room.
  size_t maxListedBytes = 512;
  size_t maxMessageBytes = 16 * 1024;  ///< one inbound message
  size_t maxNameBytes = 64;            ///< room names and nicknames
  /// One room list message; a longer list is cut and the cut is logged. Far below
  /// the transport's packet limit, and above maxRooms rooms at maxListedBytes.
  size_t maxRoomListBytes = 1 << 20;

  // ---- what one peer may send
  double messagesPerSecond = 400;  ///< sustained; bursts up to a second's worth
  /// Inbound bytes per second, beside the message count; bursts up to a second's
  /// worth. A player's streams and calls come to a few KB/s.
  double bytesPerSecond = 128 * 1024;
  int malformedLimit = 16;  ///< malformed or oversized messages before a kick
  /// Rate-limit drops without a pause before a kick: a second of sending at twice the rate.
  int floodLimit = 400;
  double helloTimeout = 10;  ///< seconds a peer may stay connected without hello

  // ---- what the service sends one peer
  /// Sustained bytes per second to one peer: a full event cache reaches a late joiner
  /// in about a second; a peer that makes the service talk more waits in its queue.
  double sendBytesPerSecond = 1 << 20;
  double sendBurstBytes = 256 * 1024;  ///< sent at once before the pacing starts
  /// Bytes waiting for one peer, in the service and on the wire: a replay of a full
  /// event cache plus a full room list fit. A peer past it does not read and is let go.
  size_t maxQueuedBytes = 4 << 20;
  /// Bytes handed to the transport and not yet acknowledged, per peer; the rest waits.
  size_t transportWindowBytes = 256 * 1024;
  /// Seconds the server may hold what it sends, so that a peer's messages share one
  /// datagram; 0 sends at once.
  double sendInterval = 0;

  // ---- joins and passwords
  double joinsPerSecond = 2;          ///< room joins and creations per connection
  double joinBurst = 10;              ///< at once before the rate holds
  double addressJoinsPerSecond = 10;  ///< the same for all connections of one address
  double addressJoinBurst = 30;       ///< at once for one address
  int passwordFreeAttempts = 3;       ///< wrong passwords before the backoff starts
  double passwordBackoff = 1;         ///< seconds after the first one past them; doubles
  double passwordBackoffMax = 60;     ///< the longest wait; also when failures are forgotten

  // ---- rooms
  int maxEventCache = 10000;            ///< buffered calls and spawns kept per room
  size_t maxEventCacheBytes = 1 << 20;  ///< their encoded size per room
  int maxViewIdsPerSpawn = 16;
  /// Live spawned objects per player: a body, a skin and what it carries.
  int maxSpawnsPerPlayer = 32;
  int maxRoomObjects = 256;  ///< live room objects (the master's enemies and items)
  /// Templates a client may spawn: a name matches when it starts with one of these.
  std::vector<std::string> spawnTemplatePrefixes = {"Player", "Enemy", "Skins/", "Items/"};
  /// The largest actor number; past it a room numbers its joiners from 1 again,
  /// skipping the numbers its players hold. Bounded by the view ids an int32 holds.
  int maxActorNumber = kMaxActor;
  double lobbyUpdateInterval = 0.5;  ///< seconds between room-list updates
};

/// What TakeLimitFlag made of one argument.
enum class LimitFlag : uint8_t {
  NotALimit,  ///< not a limit's flag; the caller handles it
  Taken,      ///< a limit (or a limits file) was read, and its value consumed
  Bad,        ///< a limit's flag with a missing or bad value; `error` says which
};

/// Reads `--name value` at argv[i] for any limit, or `--limits FILE`; on Taken, `i`
/// is at the value consumed.
LimitFlag TakeLimitFlag(int argc, const char* const* argv, int& i, ServiceLimits& limits,
                        std::string& error);
/// Sets one limit by its name (without dashes) from text; false with `error` set.
bool SetLimit(ServiceLimits& limits, const std::string& name, const std::string& value,
              std::string& error);
/// Reads `name = value` lines ('#' starts a comment); false with `error` naming the
/// file and line of the first bad one.
bool LoadLimitsFile(const std::string& path, ServiceLimits& limits, std::string& error);
/// One line per limit: its flag and its default.
std::string LimitsHelp();

}  // namespace hollow::net

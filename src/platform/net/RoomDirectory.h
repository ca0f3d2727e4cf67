#pragma once
// Where the rooms of several room services are listed together: the shards of one
// server share an in-process directory, servers on many machines share one kept in
// Redis. Each service publishes what it holds under its own address and reads what
// the others hold, so its lobby lists every room and a join or a creation can be sent
// to the service that holds the room (or that should hold it).
//
// Every member may be called from any shard's thread. Calls must not block for long:
// the services call them from their pumps.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Protocol.h"

namespace hollow::net {

/// One room as the directory lists it.
struct DirectoryRoom {
  RoomListEntry entry;  ///< as the holder's lobby would list it (only listed rooms)
  std::string holder;   ///< "host:port" of the service that holds the room
};

/// The load a service reports, by which new rooms are placed.
struct DirectoryLoad {
  std::string holder;  ///< "host:port" clients connect to
  int32_t players = 0;
  int32_t rooms = 0;
};

class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;

  /// Reserves a room name for `holder`. False when another holder has it (or the
  /// directory cannot be reached: a name that may be taken is refused).
  virtual bool Claim(std::string_view name, std::string_view holder) = 0;
  /// Gives a name back; only its holder's release counts.
  virtual void Release(std::string_view name, std::string_view holder) = 0;
  /// Replaces everything `load.holder` published before with `rooms` and its load,
  /// and renews its lease.
  virtual void Publish(const DirectoryLoad& load, std::vector<RoomListEntry> rooms) = 0;
  /// Every listed room of the holders other than `self` whose lease is alive.
  virtual std::vector<DirectoryRoom> Others(std::string_view self) const = 0;
  /// The holder of a room by name, when a live holder has claimed it.
  virtual std::optional<std::string> HolderOf(std::string_view name) const = 0;
  /// The live holder a new room should go to (the least loaded one); `self` when
  /// there is no other.
  virtual std::string PickHolder(std::string_view self) const = 0;
};

}  // namespace hollow::net

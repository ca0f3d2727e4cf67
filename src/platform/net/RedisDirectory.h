#pragma once
// The room directory of servers on many machines, kept in one Redis they all reach.
// Each holder's rooms and load live under one key whose lease its publishing renews,
// so a server that dies drops out of every list once its lease runs out. Room names
// are claimed in Redis (the first claim wins) and held under the holder's lease.
//
// One thread of the directory's own talks to Redis: it writes what was published,
// renews the leases and keeps a snapshot of every holder's rooms that Others,
// HolderOf and PickHolder read without waiting. Claim alone waits for Redis, and never
// longer than `claimTimeoutMs`. While Redis cannot be reached the directory lists only
// the holders of this process and refuses new names; it reconnects on its own and
// publishes everything again (Redis may have restarted empty).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/net/RoomDirectory.h"

namespace hollow::net {

struct RedisDirectoryOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 6379;
  /// Sent with AUTH when not empty; never written to any log.
  std::string password;
  /// Every key of one deployment starts with it.
  std::string prefix = "hollow:";
  /// How long a holder's rooms and names outlive its last renewal.
  int leaseMs = 3000;
  /// A holder that has not published for this long (at least the lease) counts as
  /// stuck: its lease is no longer renewed, so it drops out a lease later.
  int quietMs = 3000;
  /// How often the snapshot of the other holders is read.
  int refreshMs = 500;
  /// The longest a claim waits for Redis before it is refused.
  int claimTimeoutMs = 300;
  /// The longest a connection attempt or one command may take.
  int ioTimeoutMs = 500;
  /// The pause between two connection attempts while Redis is down.
  int retryMs = 1000;
  /// Called from the directory's thread (it must be safe to call from any thread).
  std::function<void(LogLevel, const std::string&)> log;
};

class RedisDirectory final : public RoomDirectory {
 public:
  /// Starts the thread and waits for its first connection attempt (at most
  /// `ioTimeoutMs`), so the caller's first claim finds Redis reached or known down.
  explicit RedisDirectory(RedisDirectoryOptions options);
  /// Withdraws every holder and name of this directory from Redis (when it is
  /// reachable) and stops the thread.
  ~RedisDirectory() override;

  bool Claim(std::string_view name, std::string_view holder) override;
  void Release(std::string_view name, std::string_view holder) override;
  void Publish(const DirectoryLoad& load, std::vector<RoomListEntry> rooms) override;
  std::vector<DirectoryRoom> Others(std::string_view self) const override;
  std::optional<std::string> HolderOf(std::string_view name) const override;
  std::string PickHolder(std::string_view self) const override;

  /// True while the last exchange with Redis succeeded.
  bool reachable() const;
  /// "host:port" of the Redis, for messages.
  std::string address() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// Reads "HOST:PORT" (port 1..65535, host not empty); false with `error` otherwise.
bool ParseRedisAddress(std::string_view text, RedisDirectoryOptions& options, std::string& error);

}  // namespace hollow::net

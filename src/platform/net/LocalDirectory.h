#pragma once
// The room directory of the shards of one server process: a table under a mutex.
// Leases run on a clock the owner gives (the steady clock by default), so tests can
// let a holder's lease run out without waiting.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/RoomDirectory.h"

namespace hollow::net {

class LocalDirectory final : public RoomDirectory {
 public:
  using Clock = std::function<double()>;  ///< seconds; only differences matter

  /// A holder that has not published for `leaseSeconds` is gone: its rooms leave the
  /// list and its names are free again.
  explicit LocalDirectory(double leaseSeconds = 5.0, Clock clock = {});

  bool Claim(std::string_view name, std::string_view holder) override;
  void Release(std::string_view name, std::string_view holder) override;
  void Publish(const DirectoryLoad& load, std::vector<RoomListEntry> rooms) override;
  std::vector<DirectoryRoom> Others(std::string_view self) const override;
  std::optional<std::string> HolderOf(std::string_view name) const override;
  std::string PickHolder(std::string_view self) const override;

  double leaseSeconds() const { return lease_; }

 private:
  struct Holder {
    DirectoryLoad load;
    std::vector<RoomListEntry> rooms;
    double renewedAt = 0;
  };
  struct Claimed {
    std::string holder;
    double claimedAt = 0;
  };

  double Now() const;
  /// Holds the lock. A holder is live while its lease runs.
  bool LiveHolder(std::string_view holder, double now) const;
  /// A claim counts while its holder is live, or, before the holder's first publish,
  /// for one lease from the claim.
  bool LiveClaim(const Claimed& c, double now) const;

  double lease_;
  Clock clock_;
  mutable std::mutex mutex_;
  /// Mutable: a pick counts its player on the picked holder until that one publishes.
  mutable std::map<std::string, Holder, std::less<>> holders_;
  std::map<std::string, Claimed, std::less<>> claims_;
};

}  // namespace hollow::net

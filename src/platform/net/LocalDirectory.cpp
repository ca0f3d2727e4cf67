#include "platform/net/LocalDirectory.h"

#include <chrono>
#include <limits>
#include <utility>

namespace hollow::net {

LocalDirectory::LocalDirectory(double leaseSeconds, Clock clock)
    : lease_(leaseSeconds), clock_(std::move(clock)) {}

double LocalDirectory::Now() const {
  if (clock_) return clock_();
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool LocalDirectory::LiveHolder(std::string_view holder, double now) const {
  auto it = holders_.find(holder);
  return it != holders_.end() && now - it->second.renewedAt < lease_;
}

bool LocalDirectory::LiveClaim(const Claimed& c, double now) const {
  if (LiveHolder(c.holder, now)) return true;
  // A holder that has published since the claim and then went quiet is gone.
  auto it = holders_.find(c.holder);
  bool publishedSince = it != holders_.end() && it->second.renewedAt >= c.claimedAt;
  return !publishedSince && now - c.claimedAt < lease_;
}

bool LocalDirectory::Claim(std::string_view name, std::string_view holder) {
  std::lock_guard lock(mutex_);
  double now = Now();
  auto it = claims_.find(name);
  if (it != claims_.end() && it->second.holder != holder && LiveClaim(it->second, now))
    return false;
  claims_.insert_or_assign(std::string(name), Claimed{std::string(holder), now});
  return true;
}

void LocalDirectory::Release(std::string_view name, std::string_view holder) {
  std::lock_guard lock(mutex_);
  auto it = claims_.find(name);
  if (it != claims_.end() && it->second.holder == holder) claims_.erase(it);
}

void LocalDirectory::Publish(const DirectoryLoad& load, std::vector<RoomListEntry> rooms) {
  std::lock_guard lock(mutex_);
  double now = Now();
  Holder& h = holders_[load.holder];
  h.load = load;
  h.rooms = std::move(rooms);
  h.renewedAt = now;
  // Claims of holders that are gone would only grow the table.
  std::erase_if(claims_, [&](const auto& kv) { return !LiveClaim(kv.second, now); });
}

std::vector<DirectoryRoom> LocalDirectory::Others(std::string_view self) const {
  std::lock_guard lock(mutex_);
  double now = Now();
  std::vector<DirectoryRoom> out;
  for (const auto& [holder, h] : holders_) {
    if (holder == self || !LiveHolder(holder, now)) continue;
    for (const auto& room : h.rooms) out.push_back(DirectoryRoom{room, holder});
  }
  return out;
}

std::optional<std::string> LocalDirectory::HolderOf(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = claims_.find(name);
  if (it == claims_.end() || !LiveClaim(it->second, Now())) return std::nullopt;
  return it->second.holder;
}

std::string LocalDirectory::PickHolder(std::string_view self) const {
  std::lock_guard lock(mutex_);
  double now = Now();
  // Players weigh most; rooms break ties; the caller wins a tie, so equal shards keep
  // what they are asked for.
  auto weight = [](const DirectoryLoad& l) {
    return static_cast<double>(l.players) + 0.001 * static_cast<double>(l.rooms);
  };
  Holder* mine = nullptr;
  double bestWeight = std::numeric_limits<double>::infinity();
  if (auto it = holders_.find(self); it != holders_.end() && LiveHolder(self, now)) {
    mine = &it->second;
    bestWeight = weight(mine->load);
  }
  Holder* best = nullptr;
  for (auto& [holder, h] : holders_) {
    if (holder == self || !LiveHolder(holder, now)) continue;
    if (weight(h.load) < bestWeight) {
      bestWeight = weight(h.load);
      best = &h;
    }
  }
  if (!best) return std::string(self);
  // The player moves there now; count it until the holders publish again, so that a
  // burst of creations spreads instead of all going to the one that looked emptiest.
  ++best->load.players;
  ++best->load.rooms;
  if (mine && mine->load.players > 0) --mine->load.players;
  return best->load.holder;
}

}  // namespace hollow::net

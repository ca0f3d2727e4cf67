#pragma once
// Values kept per peer id where a busy server looks them up for every message: found
// by the id's low bits, so that a lookup touches one entry and hashes nothing.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/net/Transport.h"

namespace hollow::net {

/// Transports hand ids out in turn, so with twice as many entries as connected peers
/// an id's entry nearly always holds that id. An id whose entry a later one needs
/// moves aside, into a map that is almost always empty. Id 0 is no peer's; it is
/// kept aside too.
template <class T>
class PeerSlots {
 public:
  /// Room for about `peers` at a time.
  explicit PeerSlots(size_t peers) : slots_(std::bit_ceil(2 * std::max<size_t>(peers, 1))) {}

  /// The value of `id`, or nullptr; valid until the next insertion or erasure.
  T* Find(PeerId id) {
    Slot& slot = SlotOf(id);
    if (slot.id == id && id != 0) return &slot.value;
    if (aside_.empty()) return nullptr;
    auto it = aside_.find(id);
    return it == aside_.end() ? nullptr : &it->second;
  }
  const T* Find(PeerId id) const { return const_cast<PeerSlots*>(this)->Find(id); }

  /// The value of `id`, a new (value-initialised) one when it had none.
  T& operator[](PeerId id) {
    if (T* found = Find(id)) return *found;
    ++count_;
    Slot& slot = SlotOf(id);
    if (id == 0) return aside_[id];
    if (slot.id != 0) aside_.emplace(slot.id, std::move(slot.value));
    slot.id = id;
    slot.value = T{};
    return slot.value;
  }

  void Erase(PeerId id) {
    Slot& slot = SlotOf(id);
    if (slot.id == id && id != 0) {
      slot = Slot{};
      --count_;
    } else if (aside_.erase(id) > 0) {
      --count_;
    }
  }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  /// Calls `f(id, value)` for each, in no particular order; `f` may not insert or erase.
  template <class F>
  void ForEach(F&& f) {
    if (count_ == 0) return;
    for (Slot& slot : slots_)
      if (slot.id != 0) f(slot.id, slot.value);
    for (auto& [id, value] : aside_) f(id, value);
  }

 private:
  struct Slot {
    PeerId id = 0;  ///< 0 for a free entry
    T value{};
  };
  Slot& SlotOf(PeerId id) { return slots_[id & (slots_.size() - 1)]; }

  std::vector<Slot> slots_;
  std::unordered_map<PeerId, T> aside_;
  size_t count_ = 0;
};

}  // namespace hollow::net

/*
 * Runs the rooms of one service: it takes messages from connected peers, checks them, changes room
 * state and relays the result to the other members. OnReceive charges the sender's rate buckets,
 * then sends calls and stream updates down a short path and the rest to a Handle overload.
 * Outgoing frames are encoded into the shared buffer frame_ and pass a per-peer pacing that sends,
 * queues or drops them. Peers that overflow are only marked during a handler and disconnected at
 * its end. Update supplies the clock, so it must run regularly for timeouts, queued frames, lobby
 * updates and the directory to advance.
 */
#include "platform/net/RoomService.h"

#include "platform/net/NetStream.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace hollow::net {

namespace {

/// The value the lobby and the room's members see under "password".
constexpr const char* kPasswordKey = "password";
// Stands in for a non-empty password in the room's properties, so members can tell that a room is
// locked without receiving the password.
constexpr const char* kLockedMarker = "locked";

// Peer id 0 is reserved: OnPeerConnected ignores it, so passing it as the `except` of a room send
// excludes nobody.
constexpr PeerId kNoPeer = 0;

// Both CreateRoom and SetProperties put this in the table before it is stored, listed or relayed;
// the real text goes to Room::password alone.
Value PasswordMarker(const std::string& password) {
  return Value(password.empty() ? std::string() : std::string(kLockedMarker));
}

// None means "remove this key" in a property change. In the first table of a new room or player
// there is nothing to remove, so such entries are dropped before the size checks count them.
void DropNones(PropertyTable& table) {
  std::erase_if(table, [](const auto& kv) { return kv.second.isNone(); });
}

/// A token bucket: refills at `rate` a second up to `burst`; takes `cost` when it holds it.
bool Take(double& tokens, double& refilledAt, double rate, double burst, double now, double cost) {
  // With a rate of 2 and a burst of 10, a bucket holding 1 token after 3 seconds holds min(10, 1 +
  // 6) = 7; taking 1 leaves 6. The refill is kept on a refusal too, so the caller can work out the
  // wait from `tokens`.
  tokens = std::min(burst, tokens + (now - refilledAt) * rate);
  refilledAt = now;
  if (tokens < cost) return false;
  tokens -= cost;
  return true;
}

// Rounds up, so a wait of 0.2 s reads "1 s" and a client that waits as told does not come back too
// early.
std::string Seconds(double s) {
  return std::to_string(static_cast<int>(std::ceil(s))) + " s";
}

}  // namespace

// A member of a room. It lives by value in Room::players, so a pointer to one holds only until
// that vector changes.
struct RoomService::Player {
  int32_t actor = 0;
  PeerId peer = kNoPeer;
  /// The peer's state, kept so that a relay to the room needs no lookup per recipient;
  /// a peer leaves its room before it is forgotten.
  Peer* state = nullptr;
  // A second copy of the peer's nickname; SetNickname must update both.
  std::string nickname;
  PropertyTable properties;
};

// One ready-encoded event, replayed as it is to each later joiner. The kind and view id are kept
// beside the bytes so that entries can be removed without decoding them.
struct RoomService::CacheEntry {
  enum class Kind : uint8_t { Rpc, Spawn };
  Kind kind = Kind::Rpc;
  int32_t viewId = 0;  ///< the call's target view, or the spawn's first view id
  std::vector<uint8_t> frame;
};

// A room's state. RoomService holds it through a unique_ptr, so Peer::room stays valid while the
// room exists; the room is erased as soon as its last player leaves.
struct RoomService::Room {
  struct Spawned {
    int32_t owner = 0;  ///< 0 for a room object
    std::vector<int32_t> viewIds;
  };

  // What a relayed message reads of its room first, in the room's first cache line.
  std::vector<Player> players;  ///< in actor order
  // Actor number of the master, 0 until the first player is added. AddPlayer and RemovePlayer keep
  // it naming a present member.
  int32_t master = 0;
  std::string name;
  int32_t maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  PropertyTable properties;  ///< as members see them: the password replaced by its marker
  std::string password;      ///< never leaves the service
  std::vector<std::string> lobbyKeys;
  int32_t nextActor = 1;
  int32_t scene = kNoScene;
  std::vector<CacheEntry> cache;  ///< buffered calls and spawns in sending order
  // Sum of the frame sizes in `cache`. Every insertion and removal must adjust it, since
  // CacheHasRoom trusts it instead of counting again.
  size_t cacheBytes = 0;
  // Goes together with viewToSpawn: each id in a Spawned's viewIds maps there to this entry's key.
  // Spawn and RemoveCachedObject change both in one step, and Destroy relies on it when it looks
  // up the key with at().
  std::map<int32_t, Spawned> spawns;                 ///< by first view id
  std::unordered_map<int32_t, int32_t> viewToSpawn;  ///< every spawned view id to its first
  /// Its match runs: only `members`, the nicknames it started with, may join.
  bool started = false;
  std::set<std::string, std::less<>> members;
};

/// Wrong passwords, and how long they keep the next attempt waiting.
struct RoomService::Backoff {
  int failures = 0;
  // Far in the past, so a fresh record neither counts as a recent failure nor holds up a first
  // attempt.
  double lastFailure = -1e9;
  double until = -1e9;
};

// What is shared by the connections from one address. The password record is kept here as well as
// in each peer, so the wait after wrong passwords outlasts a reconnect.
struct RoomService::Address {
  int peers = 0;
  double joinTokens = 0;
  double joinRefilledAt = 0;
  Backoff password;
};

/// What a relayed message reads of its sender and of each recipient comes first, in
/// one cache line: a busy service touches thousands of peers, each now and then.
struct alignas(64) RoomService::Peer {
  PeerId id = kNoPeer;
  bool hello = false;
  // Set by Hold when the queue limit is passed. The peer object stays alive until KickOverflowed
  // runs, so references to it held by a running handler remain valid.
  bool overflowed = false;  ///< to be let go; nothing more is sent to it
  /// Bytes of the frames in `outbox`; frames are never empty, so 0 means none wait.
  size_t outboxBytes = 0;
  // Bytes this peer may still be sent now. May go below zero: a frame is let out while any tokens
  // remain, and the debt is paid by later refills.
  double sendTokens = 0;
  double sendRefilledAt = 0;
  // Null outside a room. Set by AddPlayer and cleared by RemovePlayer together with `actor`.
  Room* room = nullptr;
  int32_t actor = 0;
  // Unlike stats.rateLimited, which keeps growing, this returns to 0 once both receive buckets
  // have filled up.
  int floodDrops = 0;  ///< rate-limit drops since the bucket was last full
  double tokens = 0;
  double byteTokens = 0;
  double refilledAt = 0;
  std::string address;
  std::string nickname;
  bool inLobby = false;
  // Set by a MovedHere message and used up by the next creation that gets past the name checks.
  bool movedHere = false;  ///< sent here by another service: its next creation stays
  double connectedAt = 0;
  double joinTokens = 0;
  double joinRefilledAt = 0;
  Backoff password;
  /// Reliable frames the pacing holds back, in sending order.
  std::deque<std::vector<uint8_t>> outbox;
  PeerStats stats;
};

RoomService::RoomService(ServiceConfig config, ServiceOutput& output, Log* log)
    : config_(std::move(config)), out_(output), log_(log) {
  // Sizes the lookup table to a power of two at least twice the peer limit, so that masking the id
  // with size - 1 gives a slot. A limit of 100 gives bit_ceil(200) = 256 slots; the max with 1
  // keeps the table from being empty.
  index_.resize(std::bit_ceil(2 * static_cast<size_t>(std::max(config_.limits.maxPeers, 1))));
}

// Looks a peer up in a direct-mapped table before falling back to the map. Two ids can share a
// slot, so the id is compared before the entry is believed, and a fallback hit takes the slot
// over. Forget must clear the slot, or the id check itself would read a freed peer.
RoomService::Peer* RoomService::FindPeer(PeerId peer) const {
  Peer*& entry = index_[peer & (index_.size() - 1)];
  if (entry && entry->id == peer) return entry;
  auto it = peers_.find(peer);
  if (it == peers_.end()) return nullptr;
  entry = it->second.get();
  return entry;
}

// Gives back every name this service claimed, so that other services can use them.
RoomService::~RoomService() {
  if (!directory_) return;
  for (const auto& [name, room] : rooms_) directory_->Release(name, self_);
}

// Switches to another directory, or to none when null. Rooms that already exist are claimed in the
// new one; a claim that fails is only logged and the room carries on here.
void RoomService::UseDirectory(RoomDirectory* directory, std::string self) {
  if (directory_)
    for (const auto& [name, room] : rooms_) directory_->Release(name, self_);
  // The old names must be released before this line, while directory_ and self_ still name the old
  // directory and the address the claims were made under.
  directory_ = directory;
  self_ = std::move(self);
  otherRooms_.clear();
  // Times far in the past make the next Update read the directory and publish to it without
  // waiting out an interval.
  lastDirectorySync_ = lastPublish_ = -1e9;
  directoryDirty_ = true;
  if (!directory_) return;
  for (const auto& [name, room] : rooms_)
    if (!directory_->Claim(name, self_) && log_)
      log_->Warning("room '" + name + "' is also held elsewhere");
}

// ---- Peers -----------------------------------------------------------------------------

void RoomService::OnPeerConnected(PeerId peer, std::string_view address) {
  // A second report of a connected id is ignored: taking it would count the address twice and
  // disturb the state the peer already has.
  if (peer == kNoPeer || peers_.count(peer)) return;
  const ServiceLimits& limits = config_.limits;
  auto refuse = [&](const std::string& why) {
    // The peer is not in peers_ yet, so SendBytes finds no state for it and hands the frame
    // straight to the output. The reason has to go out before the disconnect.
    SendTo(peer, msg::Disconnecting{DisconnectCause::ServerFull, why});
    out_.DisconnectPeer(peer, DisconnectCause::ServerFull);
    if (log_) log_->Warning("peer " + std::to_string(peer) + " refused: " + why);
  };
  if (static_cast<int>(peers_.size()) >= limits.maxPeers)
    return refuse("the server holds its limit of " + std::to_string(limits.maxPeers) + " players");
  if (!address.empty()) {
    auto& slot = addresses_[std::string(address)];
    if (!slot) {
      slot = std::make_unique<Address>();
      slot->joinTokens = limits.addressJoinBurst;
      slot->joinRefilledAt = now_;
    }
    // Checked before the count is raised, so a refused connection leaves nothing to undo. Each
    // increment below is matched by the decrement in Forget.
    if (slot->peers >= limits.maxPeersPerAddress)
      return refuse("the server holds its limit of " + std::to_string(limits.maxPeersPerAddress) +
                    " connections from one address");
    ++slot->peers;
  }
  auto p = std::make_unique<Peer>();
  p->id = peer;
  p->address = std::string(address);
  p->connectedAt = now_;
  p->refilledAt = now_;
  // All buckets start full, so a new peer can send a second's worth of messages and receive a
  // whole burst at once.
  p->tokens = limits.messagesPerSecond;
  p->byteTokens = limits.bytesPerSecond;
  p->joinTokens = limits.joinBurst;
  p->joinRefilledAt = now_;
  p->sendTokens = limits.sendBurstBytes;
  p->sendRefilledAt = now_;
  index_[peer & (index_.size() - 1)] = p.get();
  peers_.emplace(peer, std::move(p));
  // One timeout for everybody keeps this queue sorted by time, which lets Update look at its front
  // alone.
  helloDue_.push_back({now_ + limits.helloTimeout, peer});
  directoryDirty_ = true;
}

// The transport's report that a connection is gone. After Kick has already forgotten the peer,
// this finds nothing and does nothing.
void RoomService::OnPeerDisconnected(PeerId peer) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  if (log_ && it->second->hello)
    log_->Info("peer " + std::to_string(peer) + " ('" + it->second->nickname + "') disconnected");
  Forget(peer);
}

// Removes a peer and everything that points at it. The order matters: the room's player list holds
// a pointer to the Peer, and the lookup table may too, so both are cleared before the map entry is
// erased. References to the peer are dead afterwards.
void RoomService::Forget(PeerId peer) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  if (it->second->room) RemovePlayer(*it->second);
  // A peer without an address was never counted, so the lookup finds nothing and no count is
  // lowered.
  if (auto a = addresses_.find(it->second->address); a != addresses_.end()) --a->second->peers;
  if (Peer*& entry = index_[peer & (index_.size() - 1)]; entry == it->second.get()) entry = nullptr;
  peers_.erase(it);
  directoryDirty_ = true;
}

// Tells the peer why, removes it and closes its connection. The peer is destroyed here, so a
// caller holding a reference to it must not touch it again. The reason is sent before Forget,
// whose messages to the room are encoded into the same frame_.
void RoomService::Kick(PeerId peer, DisconnectCause cause, std::string message) {
  if (log_)
    log_->Warning("peer " + std::to_string(peer) + " disconnected (" + CauseName(cause) +
                  "): " + message);
  // Past the pacing: the reason goes out even to a peer whose queue is full.
  std::string error;
  if (Encode(msg::Disconnecting{cause, std::move(message)}, frame_, error))
    out_.Send(peer, Channel::Reliable, frame_);
  Forget(peer);
  out_.DisconnectPeer(peer, cause);
}

void RoomService::DisconnectAll(DisconnectCause cause, std::string_view message) {
  // Ids are copied first because each Kick erases from peers_, which would break a loop running
  // over the map itself.
  std::vector<PeerId> ids;
  ids.reserve(peers_.size());
  for (const auto& [id, p] : peers_) ids.push_back(id);
  for (PeerId id : ids) Kick(id, cause, std::string(message));
}

const PeerStats* RoomService::stats(PeerId peer) const {
  auto it = peers_.find(peer);
  return it == peers_.end() ? nullptr : &it->second->stats;
}

// Number of cached events of a room, or -1 when no such room exists, which tells a missing room
// from one with an empty cache.
int RoomService::eventCacheLength(std::string_view room) const {
  auto it = rooms_.find(room);
  return it == rooms_.end() ? -1 : static_cast<int>(it->second->cache.size());
}

size_t RoomService::queuedBytes(PeerId peer) const {
  auto it = peers_.find(peer);
  return it == peers_.end() ? 0 : it->second->outboxBytes;
}

// Counts a bad message and disconnects the peer once malformed and oversized ones together pass
// the limit: with a limit of 10, the 11th does it. `counter` must be one of those two fields of
// p.stats, since the sum is read after the increment. On false the peer no longer exists.
bool RoomService::Strike(Peer& p, int& counter, const std::string& why) {
  ++counter;
  int strikes = p.stats.malformed + p.stats.oversized;
  if (strikes > config_.limits.malformedLimit) {
    Kick(p.id, DisconnectCause::MalformedMessages,
         std::to_string(strikes) + " malformed messages; the last: " + why);
    return false;
  }
  // The first few are worth a line; a stream of them would drown the log.
  if (log_ && strikes <= 3)
    log_->Warning("peer " + std::to_string(p.id) + ": message dropped: " + why);
  return true;
}

// Checks run from cheap to costly: rate, size, decoding, then whether the peer may send this kind
// now. Each failure returns at once, because Strike and Kick may have destroyed the peer.
void RoomService::OnReceive(PeerId peer, Channel, std::span<const uint8_t> bytes) {
  Peer* found = FindPeer(peer);
  if (!found) return;
  Peer& p = *found;
  // Its room is likely out of the cache: fetched while the checks run.
  if (p.room) __builtin_prefetch(p.room);
  const ServiceLimits& limits = config_.limits;

  // Each bucket holds at most one second's allowance. At 100 messages a second, an empty bucket
  // has 50 tokens after half a second, and 100 after one second or ten.
  double elapsed = now_ - p.refilledAt;
  p.tokens = std::min(limits.messagesPerSecond, p.tokens + elapsed * limits.messagesPerSecond);
  p.byteTokens = std::min(limits.bytesPerSecond, p.byteTokens + elapsed * limits.bytesPerSecond);
  p.refilledAt = now_;
  // A full bucket means the peer slowed down: only drops without a pause count as a flood.
  if (p.tokens >= limits.messagesPerSecond && p.byteTokens >= limits.bytesPerSecond)
    p.floodDrops = 0;
  // A message longer than a second's worth of bytes only waits for a full bucket.
  double cost = std::min(static_cast<double>(bytes.size()), limits.bytesPerSecond);
  // The cost is capped at a full byte bucket: at 10000 bytes a second, a message of 25000 costs
  // 10000 and could otherwise never pass. The size limit further down is what judges its length.
  if (p.tokens < 1 || p.byteTokens < cost) {
    // A dropped message takes no tokens, so the buckets go on refilling while the peer is over its
    // rate. Only the first drop is logged.
    ++p.stats.rateLimited;
    if (++p.floodDrops > limits.floodLimit) {
      Kick(p.id, DisconnectCause::MessageFlood,
           "kept sending over " + std::to_string(static_cast<int>(limits.messagesPerSecond)) +
               " messages or " + std::to_string(static_cast<int>(limits.bytesPerSecond)) +
               " bytes per second");
    } else if (log_ && p.stats.rateLimited == 1) {
      log_->Warning("peer " + std::to_string(p.id) + ": over the message rate, dropping");
    }
    return;
  }
  // Paid before the size and decoding checks, so messages that turn out malformed use up the
  // allowance as well.
  p.tokens -= 1;
  p.byteTokens -= cost;

  if (bytes.size() > limits.maxMessageBytes) {
    Strike(p, p.stats.oversized,
           "message of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
               std::to_string(limits.maxMessageBytes));
    return;
  }
  // Reads just the version and kind bytes to choose the short path; the length test keeps both
  // reads inside the message. A message of another version falls through to Decode, which reports
  // the mismatch.
  if (bytes.size() >= 2 && bytes[0] == kProtocolVersion && IsRelayedKind(bytes[1])) {
    // Calls and stream updates are most of the traffic: checked and relayed where they lie.
    RelayedFrame frame;
    DecodeError error = DecodeError::None;
    std::string detail;
    ReadRelayed(bytes, frame, error, detail);
    if (error != DecodeError::None) {
      Strike(p, p.stats.malformed, std::string(DecodeErrorName(error)) + ": " + detail);
      return;
    }
    if (!p.hello) {
      Strike(p, p.stats.malformed, std::string("'") + KindName(frame.kind) + "' before hello");
      return;
    }
    if (frame.kind == MessageKind::Rpc)
      HandleRpc(p, frame);
    else
      HandleSerialize(p, frame);
    // Run after the handler has finished, because it may destroy the sender or the room the
    // handler was working on.
    KickOverflowed();
    return;
  }
  Decoded d = Decode(bytes);
  if (!d.ok()) {
    // Before hello, a wrong version means a client of another build, which gets a cause it can
    // show. After hello the same error is just a malformed message.
    if (d.error == DecodeError::VersionMismatch && !p.hello) {
      Kick(p.id, DisconnectCause::ProtocolVersionMismatch, d.detail);
      return;
    }
    Strike(p, p.stats.malformed, std::string(DecodeErrorName(d.error)) + ": " + d.detail);
    return;
  }
  MessageKind kind = KindOf(d.message);
  if (!IsClientKind(kind)) {
    Strike(p, p.stats.malformed, std::string("a client may not send '") + KindName(kind) + "'");
    return;
  }
  // Hello is the one message accepted from a peer that has not introduced itself, so the other
  // handlers can count on an accepted nickname and game version.
  if (!p.hello && kind != MessageKind::Hello) {
    Strike(p, p.stats.malformed, std::string("'") + KindName(kind) + "' before hello");
    return;
  }
  std::visit(
      [&](auto&& m) {
        using M = std::decay_t<decltype(m)>;
        // Decides at compile time which message types are dispatched: kinds below Welcome, without
        // the two that have their own functions. Other types would have no Handle overload to
        // call.
        if constexpr (M::kKind < MessageKind::Welcome && M::kKind != MessageKind::Rpc &&
                      M::kKind != MessageKind::Serialize)
          Handle(p, std::move(m));
      },
      std::move(d.message));
  KickOverflowed();
}

// The service's clock tick. Handlers read now_ rather than a clock, so time stands still for
// buckets and waits between two calls.
void RoomService::Update(double nowSeconds) {
  now_ = nowSeconds;
  // Peers connect in clock order, so the first entry is the next one due.
  while (!helloDue_.empty() && now_ > helloDue_.front().first) {
    // Copied before the pop, since Kick needs the id after the queue entry is gone. The peer may
    // have left or said hello meanwhile, so it is looked up again.
    PeerId id = helloDue_.front().second;
    helloDue_.pop_front();
    auto it = peers_.find(id);
    if (it != peers_.end() && !it->second->hello)
      Kick(id, DisconnectCause::HelloTimeout, "connected without saying hello");
  }
  if (directory_) SyncDirectory();
  // Changes within an interval are gathered into one list. The flag stays set until the interval
  // is over, so a change that comes too early is delayed, not lost.
  if (lobbyDirty_ && now_ - lastLobbyUpdate_ >= config_.limits.lobbyUpdateInterval) {
    lobbyDirty_ = false;
    lastLobbyUpdate_ = now_;
    SendLobbyUpdate();
  }
  // Only the peers whose pacing holds something back; Drain may kick none of them.
  std::erase_if(waiting_, [&](PeerId id) {
    // An entry may outlive its peer, or the outbox may have been cleared by an overflow; either
    // way it is dropped from the list here.
    Peer* p = FindPeer(id);
    if (!p || p->outbox.empty()) return true;
    Drain(*p);
    return p->outbox.empty();
  });
  KickOverflowed();
  // These two chores walk tables or the heap, so they run at most once a second.
  if (now_ - lastSweep_ >= 1) {
    lastSweep_ = now_;
    ForgetQuietAddresses();
    ReturnFreedMemory();
  }
}

void RoomService::ForgetQuietAddresses() {
  std::erase_if(addresses_, [&](const auto& kv) {
    // An address with no connections is kept until passwordBackoffMax has passed since its last
    // wrong password. No wait runs longer than that, so forgetting it then cannot cut one short.
    return kv.second->peers == 0 &&
           now_ - kv.second->password.lastFailure > config_.limits.passwordBackoffMax;
  });
}

void RoomService::ReturnFreedMemory() {
  // A closed room's tables and cache go back to the allocator in pieces that it
  // keeps for later; hand them to the system once the rooms are gone.
  if (!roomsClosed_) return;
  roomsClosed_ = false;
#if defined(__GLIBC__)
  // A glibc call that returns free heap pages to the system. It can be slow, which is why it runs
  // only after a room has closed.
  malloc_trim(0);
#endif
}

// ---- Sending ---------------------------------------------------------------------------

template <class M>
void RoomService::SendTo(PeerId peer, const M& message) {
  // Encodes into the shared frame_, replacing what was there. Code that still needs an earlier
  // frame must have sent or copied it before calling this.
  std::string error;
  if (!Encode(message, frame_, error)) {
    if (log_) log_->Error("could not encode an answer: " + error);
    return;
  }
  SendBytes(peer, ChannelFor(M::kKind), frame_);
}

template <class M>
void RoomService::SendToRoom(const Room& room, const M& message, PeerId except) {
  // Encoded once for all recipients; the message holds nothing that differs between them.
  std::string error;
  if (!Encode(message, frame_, error)) {
    if (log_) log_->Error("could not encode a room message: " + error);
    return;
  }
  SendBytesToRoom(room, ChannelFor(M::kKind), frame_, except);
}

// Brings the send bucket up to now_. Calling it again within the same tick adds nothing, because
// no time has passed since sendRefilledAt.
void RoomService::RefillSend(Peer& p) {
  const ServiceLimits& limits = config_.limits;
  p.sendTokens = std::min(limits.sendBurstBytes,
                          p.sendTokens + (now_ - p.sendRefilledAt) * limits.sendBytesPerSecond);
  p.sendRefilledAt = now_;
}

// Lets queued frames out in order until the bucket is spent or the transport holds enough. Update
// calls it, so a held frame waits at least for the next tick.
void RoomService::Drain(Peer& p) {
  RefillSend(p);
  while (!p.outbox.empty() && p.sendTokens > 0) {
    const std::vector<uint8_t>& frame = p.outbox.front();
    size_t onWire = out_.QueuedBytes(p.id);
    // With nothing in the transport, a frame goes out even if it alone is larger than the window;
    // otherwise it would block the queue for good.
    if (onWire > 0 && onWire + frame.size() > config_.limits.transportWindowBytes) break;
    p.sendTokens -= static_cast<double>(frame.size());
    out_.Send(p.id, Channel::Reliable, frame);
    // Must come before the pop, since `frame` refers to the element being removed.
    p.outboxBytes -= frame.size();
    p.outbox.pop_front();
  }
}

void RoomService::KickOverflowed() {
  // Kicking sends to rooms, which may overflow more peers: the list grows as it goes.
  for (size_t i = 0; i < overflowed_.size(); ++i) {
    // Copied out, because Kick can append to the vector and move its storage. A peer may already
    // be gone by the time its turn comes.
    PeerId id = overflowed_[i];
    if (!peers_.count(id)) continue;
    Kick(id, DisconnectCause::MessageFlood,
         "did not read what it was sent: over " + std::to_string(config_.limits.maxQueuedBytes) +
             " bytes were waiting for it");
  }
  overflowed_.clear();
}

void RoomService::SendBytes(PeerId peer, Channel channel, std::span<const uint8_t> bytes) {
  Peer* p = FindPeer(peer);
  if (!p) {
    // Refusing a connection the service never took.
    out_.Send(peer, channel, bytes);
    return;
  }
  SendBytes(*p, channel, bytes);
}

// Sends now or hands over to Hold. An overflowed peer gets nothing more, as a gap in its reliable
// stream would leave it with a wrong picture of the room.
void RoomService::SendBytes(Peer& p, Channel channel, std::span<const uint8_t> bytes) {
  if (p.overflowed) return;
  if (MaySendNow(p, bytes.size())) {
    out_.Send(p.id, channel, bytes);
    return;
  }
  Hold(p, channel, bytes);
}

// Takes a frame that MaySendNow turned down. Unreliable frames are counted and dropped, while
// reliable ones are copied, because `bytes` usually points into frame_, which the next message
// overwrites.
void RoomService::Hold(Peer& p, Channel channel, std::span<const uint8_t> bytes) {
  PeerId peer = p.id;
  // A stream update is stale by the time the queue lets it out.
  if (channel == Channel::Unreliable) {
    ++p.stats.unsent;
    return;
  }
  // Counts what the transport still holds along with the outbox, so the limit covers everything
  // the peer has yet to read.
  if (p.outboxBytes + out_.QueuedBytes(peer) + bytes.size() > config_.limits.maxQueuedBytes) {
    // Marks the peer instead of kicking it here: the caller may be looping over the players of the
    // room, and a kick would change that list. The queue is freed at once.
    p.overflowed = true;
    p.outbox.clear();
    p.outboxBytes = 0;
    overflowed_.push_back(peer);
    return;
  }
  // Joins the waiting list when its first frame is queued. Later frames find outboxBytes above
  // zero and do not list the peer again.
  if (p.outboxBytes == 0) waiting_.push_back(peer);
  p.outbox.emplace_back(bytes.begin(), bytes.end());
  p.outboxBytes += bytes.size();
}

// Decides whether a frame may go now and, if so, pays for it; on true the caller must send it. Any
// positive balance is enough: with 100 tokens left, a frame of 1000 bytes goes out and leaves
// -900, and the next one waits until refills bring the balance above 0.
bool RoomService::MaySendNow(Peer& p, size_t size) {
  // Frames already waiting go first; with none, only the bucket needs bringing up to date.
  if (p.outboxBytes > 0) return false;
  RefillSend(p);
  size_t onWire = out_.QueuedBytes(p.id);
  if (p.sendTokens <= 0 || (onWire > 0 && onWire + size > config_.limits.transportWindowBytes))
    return false;
  p.sendTokens -= static_cast<double>(size);
  return true;
}

void RoomService::SendBytesToRoom(const Room& room, Channel channel, std::span<const uint8_t> bytes,
                                  PeerId except) {
  // The recipients whose pacing lets the frame go now share one copy of it. Their
  // states are fetched together first: each is likely out of the cache.
  for (const auto& pl : room.players) __builtin_prefetch(pl.state);
  // A member reused between calls, so relaying does not allocate a list each time.
  recipients_.clear();
  for (const auto& pl : room.players) {
    // The sender is skipped through `except`, and overflowed members are skipped because they are
    // about to be disconnected.
    if (pl.peer == except || pl.state->overflowed) continue;
    if (MaySendNow(*pl.state, bytes.size()))
      recipients_.push_back(pl.peer);
    else
      Hold(*pl.state, channel, bytes);
  }
  if (!recipients_.empty()) out_.SendToEach(recipients_, channel, bytes);
}

// Tells the client which operation failed and why, and counts it. This overwrites frame_, so
// callers return without sending the frame they had prepared.
void RoomService::Refuse(Peer& p, MessageKind op, ErrorCode code, std::string message) {
  ++p.stats.refused;
  SendTo(p.id, msg::Refused{op, code, std::move(message)});
}

// ---- Checks ----------------------------------------------------------------------------

std::string RoomService::CheckTable(const PropertyTable& table) const {
  const ServiceLimits& limits = config_.limits;
  if (static_cast<int>(table.size()) > limits.maxPropertyEntries)
    return std::to_string(table.size()) + " properties is over the limit of " +
           std::to_string(limits.maxPropertyEntries);
  size_t bytes = EncodedSize(table);
  if (bytes > limits.maxPropertyBytes)
    return "properties of " + std::to_string(bytes) + " bytes are over the limit of " +
           std::to_string(limits.maxPropertyBytes);
  return {};
}

std::string RoomService::CheckName(const std::string& name, const char* what) const {
  if (name.size() > config_.limits.maxNameBytes)
    return std::string(what) + " is longer than " + std::to_string(config_.limits.maxNameBytes) +
           " bytes";
  return {};
}

// Limits the part of the properties that each lobby entry carries. Keys the room does not have
// cost nothing, and a key listed twice counts once.
std::string RoomService::CheckListed(const PropertyTable& properties,
                                     const std::vector<std::string>& lobbyKeys) const {
  PropertyTable listed;
  for (const auto& key : lobbyKeys)
    if (auto it = properties.find(key); it != properties.end()) listed.emplace(key, it->second);
  size_t bytes = EncodedSize(listed);
  if (bytes > config_.limits.maxListedBytes)
    return "the properties shown in the lobby take " + std::to_string(bytes) +
           " bytes, over the limit of " + std::to_string(config_.limits.maxListedBytes);
  return {};
}

std::string RoomService::JoinAllowed(Peer& p) {
  const ServiceLimits& limits = config_.limits;
  Address* address = nullptr;
  if (auto it = addresses_.find(p.address); it != addresses_.end()) address = it->second.get();
  // Both buckets must hold a token before either is spent.
  double peerTokens = p.joinTokens, peerAt = p.joinRefilledAt;
  if (!Take(peerTokens, peerAt, limits.joinsPerSecond, limits.joinBurst, now_, 1))
    return "too many joins; try again in " + Seconds((1 - peerTokens) / limits.joinsPerSecond);
  if (address && !Take(address->joinTokens, address->joinRefilledAt, limits.addressJoinsPerSecond,
                       limits.addressJoinBurst, now_, 1))
    return "too many joins from this address; try again in " +
           Seconds((1 - address->joinTokens) / limits.addressJoinsPerSecond);
  p.joinTokens = peerTokens;
  p.joinRefilledAt = peerAt;
  return {};
}

// The longer of the peer's own wait and that of its address counts, so a new connection from the
// same address does not start afresh.
std::string RoomService::PasswordWait(const Peer& p) const {
  double until = p.password.until;
  if (auto it = addresses_.find(p.address); it != addresses_.end())
    until = std::max(until, it->second->password.until);
  if (until <= now_) return {};
  return "too many wrong passwords; try again in " + Seconds(until - now_);
}

// Records the failure for both the peer and its address, each with its own count.
void RoomService::PasswordFailed(Peer& p) {
  const ServiceLimits& limits = config_.limits;
  auto fail = [&](Backoff& b) {
    // Failures long ago are forgiven.
    if (now_ - b.lastFailure > limits.passwordBackoffMax) b.failures = 0;
    ++b.failures;
    b.lastFailure = now_;
    // The wait doubles with each failure past the free ones. With 3 free attempts and a backoff of
    // 2 s, the 4th failure waits 2 s, the 5th 4 s and the 6th 8 s, up to passwordBackoffMax. The
    // exponent is capped at 30 to keep the product within bounds.
    int past = b.failures - limits.passwordFreeAttempts;
    if (past > 0)
      b.until = now_ + std::min(limits.passwordBackoffMax,
                                limits.passwordBackoff * std::ldexp(1.0, std::min(past - 1, 30)));
  };
  fail(p.password);
  if (auto it = addresses_.find(p.address); it != addresses_.end()) fail(it->second->password);
}

// With a limit of 3, numbers 1 and 3 held and nextActor at 4, the search wraps to 1, finds it
// taken and returns 2. JoinRoom makes sure a number is free before calling AddPlayer; 0 is not a
// valid actor, as it stands for the room.
int32_t RoomService::NextActor(Room& room) {
  // Numbers wrap past the limit; a number a player still holds is skipped. A room holds
  // fewer players than numbers, so a free one is found.
  for (int tries = 0; tries <= config_.limits.maxActorNumber; ++tries) {
    if (room.nextActor > config_.limits.maxActorNumber || room.nextActor < 1) room.nextActor = 1;
    int32_t actor = room.nextActor++;
    if (!FindPlayer(room, actor)) return actor;
  }
  return 0;
}

// Needs a non-empty name, as front() on an empty one is undefined; Spawn checks that first. With
// no prefixes configured, every template is refused.
bool RoomService::SpawnTemplateAllowed(const std::string& name) const {
  // Templates are paths under the content folder: no way out of it.
  if (name.find("..") != std::string::npos || name.find('\\') != std::string::npos ||
      name.front() == '/')
    return false;
  for (const auto& prefix : config_.limits.spawnTemplatePrefixes)
    if (name.starts_with(prefix)) return true;
  return false;
}

// The sender's identity as the service knows it, put on relayed events in place of anything the
// client might say about itself.
Stamp RoomService::StampOf(const Room& room, const Peer& p) const {
  return Stamp{p.actor, room.master == p.actor};
}

RoomService::Player* RoomService::FindPlayer(Room& room, int32_t actor) {
  for (auto& pl : room.players)
    if (pl.actor == actor) return &pl;
  return nullptr;
}

// Finds another player with this nickname. Empty nicknames never match, so several unnamed players
// can share a room; `except` lets a player keep its own name.
RoomService::Player* RoomService::FindNickname(Room& room, std::string_view nickname,
                                               int32_t except) {
  if (nickname.empty()) return nullptr;
  for (auto& pl : room.players)
    if (pl.actor != except && pl.nickname == nickname) return &pl;
  return nullptr;
}

// ---- Lobby -----------------------------------------------------------------------------

void RoomService::FillRoomList(msg::RoomList& list) {
  // Entries are small (lobby properties are bounded), but enough rooms of them would
  // pass what one message may carry: the list is cut there, and the cut is logged.
  size_t bytes = 16;
  size_t total = 0;
  for (const auto& [name, room] : rooms_) {
    if (!Listed(*room)) continue;
    ++total;
    RoomListEntry e = ListEntry(*room);
    size_t size = e.name.size() + EncodedSize(e.properties) + 24;
    if (bytes + size > config_.limits.maxRoomListBytes) continue;
    bytes += size;
    list.rooms.push_back(std::move(e));
  }
  for (const auto& other : otherRooms_) {
    ++total;
    size_t size = other.entry.name.size() + EncodedSize(other.entry.properties) + 24;
    if (bytes + size > config_.limits.maxRoomListBytes) continue;
    bytes += size;
    list.rooms.push_back(other.entry);
    list.rooms.back().removed = false;
  }
  if (list.rooms.size() < total && log_)
    log_->Warning("room list cut to " + std::to_string(list.rooms.size()) + " of " +
                  std::to_string(total) + " rooms: over " +
                  std::to_string(config_.limits.maxRoomListBytes) + " bytes");
}

// A closed or hidden room is left out of the lobby and out of what is published to the directory,
// but it still holds its name.
bool RoomService::Listed(const Room& room) const {
  return room.isVisible && room.isOpen;
}

// Copies only the properties named in lobbyKeys. If "password" is among them, the lobby gets the
// marker, because that is what the table holds.
RoomListEntry RoomService::ListEntry(const Room& room) const {
  RoomListEntry e;
  e.name = room.name;
  e.playerCount = static_cast<int32_t>(room.players.size());
  e.maxPlayers = room.maxPlayers;
  e.isOpen = room.isOpen;
  e.started = room.started;
  for (const auto& key : room.lobbyKeys) {
    auto it = room.properties.find(key);
    if (it != room.properties.end()) e.properties.emplace(key, it->second);
  }
  return e;
}

// Sends the whole current list, followed by a `removed` entry for each name that was in the last
// list and is not in this one. If A and B were listed and now B and C are, the message holds B, C
// and A as removed.
void RoomService::SendLobbyUpdate() {
  msg::RoomList list;
  std::set<std::string, std::less<>> listed;
  FillRoomList(list);
  for (const auto& e : list.rooms) listed.insert(e.name);
  for (const auto& name : lastListed_) {
    if (listed.count(name)) continue;
    RoomListEntry gone;
    gone.name = name;
    gone.removed = true;
    list.rooms.push_back(std::move(gone));
  }
  lastListed_ = std::move(listed);
  std::string error;
  if (!Encode(list, frame_, error)) {
    if (log_) log_->Error("could not encode the room list: " + error);
    return;
  }
  // One encoded frame serves the whole lobby. SendBytes may mark a peer as overflowed but does not
  // erase it, so the loop over peers_ stays valid.
  for (const auto& [id, p] : peers_)
    if (p->inLobby) SendBytes(id, Channel::Reliable, frame_);
}

// A wrong version or nickname ends the connection, whereas a second hello is only refused. An
// empty gameVersion in the configuration accepts clients of any version.
void RoomService::Handle(Peer& p, msg::Hello&& m) {
  if (p.hello) {
    Refuse(p, MessageKind::Hello, ErrorCode::NotReady, "already connected");
    return;
  }
  if (!config_.gameVersion.empty() && m.gameVersion != config_.gameVersion) {
    Kick(p.id, DisconnectCause::GameVersionMismatch,
         "game version '" + m.gameVersion + "' is not this server's '" + config_.gameVersion + "'");
    return;
  }
  if (auto why = CheckName(m.nickname, "nickname"); !why.empty()) {
    Kick(p.id, DisconnectCause::BadHello, why);
    return;
  }
  p.hello = true;
  p.nickname = std::move(m.nickname);
  if (log_) log_->Info("peer " + std::to_string(p.id) + " connected as '" + p.nickname + "'");
  SendTo(p.id, msg::Welcome{p.nickname});
}

void RoomService::Handle(Peer& p, msg::JoinLobby&&) {
  if (p.room) {
    Refuse(p, MessageKind::JoinLobby, ErrorCode::AlreadyInRoom, "leave the room first");
    return;
  }
  // Already there: the updates keep coming; a second full list would only cost bandwidth.
  bool already = p.inLobby;
  // Set before the list is sent, so the peer is also included in the next SendLobbyUpdate.
  p.inLobby = true;
  SendTo(p.id, msg::JoinedLobby{});
  if (already) return;
  msg::RoomList list;
  FillRoomList(list);
  SendTo(p.id, list);
}

// ---- Rooms -----------------------------------------------------------------------------

void RoomService::Handle(Peer& p, msg::CreateRoom&& m) {
  const ServiceLimits& limits = config_.limits;
  auto fail = [&](ErrorCode code, std::string why) {
    ++p.stats.refused;
    SendTo(p.id, msg::CreateFailed{code, std::move(why)});
  };
  if (p.room) return fail(ErrorCode::AlreadyInRoom, "already in room '" + p.room->name + "'");
  // Takes a join token even if the creation fails later, so repeated failing requests are slowed
  // down too.
  if (auto why = JoinAllowed(p); !why.empty()) return fail(ErrorCode::NotReady, why);
  if (m.name.empty()) return fail(ErrorCode::InvalidArgument, "room name is empty");
  if (auto why = CheckName(m.name, "room name"); !why.empty())
    return fail(ErrorCode::InvalidArgument, why);
  if (rooms_.count(m.name))
    return fail(ErrorCode::RoomNameTaken, "a room named '" + m.name + "' exists");
  // A client sent here places its creation here, so it is never sent on in a loop.
  bool placed = std::exchange(p.movedHere, false);
  if (directory_) {
    if (auto holder = directory_->HolderOf(m.name); holder && *holder != self_)
      return fail(ErrorCode::RoomNameTaken, "a room named '" + m.name + "' exists");
    if (!placed)
      if (std::string to = directory_->PickHolder(self_); !to.empty() && to != self_)
        return SendElsewhere(p, to, MessageKind::CreateRoom, m.name);
  }
  if (static_cast<int>(rooms_.size()) >= limits.maxRooms)
    return fail(ErrorCode::TooManyRooms,
                "the server holds its limit of " + std::to_string(limits.maxRooms) + " rooms");
  RoomOptions& o = m.options;
  // 0 asks for the service's own maximum. Anything else must lie in 1..maxPlayersPerRoom and is
  // refused, not clamped.
  int32_t maxPlayers = o.maxPlayers == 0 ? limits.maxPlayersPerRoom : o.maxPlayers;
  if (maxPlayers < 1 || maxPlayers > limits.maxPlayersPerRoom)
    return fail(ErrorCode::InvalidArgument, "max players " + std::to_string(o.maxPlayers) +
                                                " is outside 1.." +
                                                std::to_string(limits.maxPlayersPerRoom));
  DropNones(o.customProperties);
  DropNones(m.playerProperties);
  std::string password;
  // The password is taken out of the properties here, before the tables are measured and stored,
  // so from this point the table holds only the marker.
  if (auto it = o.customProperties.find(kPasswordKey); it != o.customProperties.end()) {
    if (!it->second.asString()) return fail(ErrorCode::InvalidArgument, "password is not text");
    password = *it->second.asString();
    it->second = PasswordMarker(password);
  }
  if (auto why = CheckTable(o.customProperties); !why.empty())
    return fail(ErrorCode::PropertiesTooLarge, "room " + why);
  if (auto why = CheckTable(m.playerProperties); !why.empty())
    return fail(ErrorCode::PropertiesTooLarge, "player " + why);
  if (static_cast<int>(o.lobbyKeys.size()) > limits.maxPropertyEntries)
    return fail(ErrorCode::InvalidArgument, "too many lobby keys");
  if (auto why = CheckListed(o.customProperties, o.lobbyKeys); !why.empty())
    return fail(ErrorCode::PropertiesTooLarge, "room " + why);

  // The directory decides between services that take the same name at once.
  // A refused claim with no holder is a directory out of reach, not a taken name.
  if (directory_ && !directory_->Claim(m.name, self_))
    return fail(ErrorCode::RoomNameTaken,
                directory_->HolderOf(m.name)
                    ? "a room named '" + m.name + "' exists"
                    : "the name '" + m.name + "' could not be reserved now; try again");

  auto room = std::make_unique<Room>();
  room->name = m.name;
  room->maxPlayers = maxPlayers;
  room->isOpen = o.isOpen;
  room->isVisible = o.isVisible;
  room->properties = std::move(o.customProperties);
  room->password = std::move(password);
  room->lobbyKeys = std::move(o.lobbyKeys);
  // The Room itself stays put when the unique_ptr moves into the map, so this reference remains
  // valid.
  Room& r = *room;
  rooms_.emplace(m.name, std::move(room));
  if (log_)
    log_->Info("room '" + r.name + "' created by '" + p.nickname + "' for " +
               std::to_string(maxPlayers) + " players" + (r.password.empty() ? "" : ", locked"));
  p.inLobby = false;
  // Sent before AddPlayer, so the creator hears Created first and then Joined with the room's
  // contents.
  SendTo(p.id, msg::Created{r.name});
  AddPlayer(r, p, std::move(m.playerProperties));
  MarkLobbyDirty();
}

// A name not held here is looked up in the directory, and the client is sent on to its holder. For
// a room held here, all checks come before the old connection is replaced, so a refused join
// leaves that connection in its place.
void RoomService::Handle(Peer& p, msg::JoinRoom&& m) {
  auto fail = [&](ErrorCode code, std::string why) {
    ++p.stats.refused;
    SendTo(p.id, msg::JoinFailed{code, std::move(why)});
  };
  if (p.room) return fail(ErrorCode::AlreadyInRoom, "already in room '" + p.room->name + "'");
  if (auto why = JoinAllowed(p); !why.empty()) return fail(ErrorCode::NotReady, why);
  auto it = rooms_.find(m.name);
  if (it == rooms_.end()) {
    if (directory_)
      if (auto holder = directory_->HolderOf(m.name); holder && *holder != self_)
        return SendElsewhere(p, *holder, MessageKind::JoinRoom, m.name);
    return fail(ErrorCode::RoomMissing, "no room named '" + m.name + "'");
  }
  Room& r = *it->second;
  if (!r.isOpen) return fail(ErrorCode::RoomClosed, "room '" + r.name + "' is closed");
  // Members are recognised by nickname, as a player who reconnects has a new peer id and gets a
  // new actor number.
  if (r.started && !r.members.count(p.nickname))
    return fail(ErrorCode::RoomClosed,
                "the match in room '" + r.name + "' has started; only its players can join");
  // A player back under its name while its old connection has not timed out yet takes
  // that connection's place; from another address the name is somebody else's.
  Player* old = FindNickname(r, p.nickname);
  if (old && old->state->address != p.address)
    return fail(ErrorCode::InvalidArgument,
                "a player named '" + p.nickname + "' is in room '" + r.name + "'");
  // Players who will remain once the old connection is gone. In a full room of 4, a returning
  // player makes this 3, so it gets its seat back; a newcomer finds 4 and is refused.
  const auto staying = static_cast<int32_t>(r.players.size()) - (old ? 1 : 0);
  if (staying >= r.maxPlayers)
    return fail(ErrorCode::RoomFull, "room '" + r.name + "' is full (" +
                                         std::to_string(r.players.size()) + " of " +
                                         std::to_string(r.maxPlayers) + ")");
  // Leaves at least one actor number unused, which NextActor depends on to find one.
  if (staying >= config_.limits.maxActorNumber)
    return fail(ErrorCode::RoomFull, "room '" + r.name + "' has no actor number free");
  // The wait after wrong passwords holds for locked rooms only, the right password too.
  if (!r.password.empty())
    if (auto why = PasswordWait(p); !why.empty()) return fail(ErrorCode::NotReady, why);
  if (!r.password.empty() && m.password != r.password) {
    PasswordFailed(p);
    return fail(ErrorCode::WrongPassword, "wrong password for room '" + r.name + "'");
  }
  DropNones(m.playerProperties);
  if (auto why = CheckTable(m.playerProperties); !why.empty())
    return fail(ErrorCode::PropertiesTooLarge, "player " + why);
  if (old) {
    // Copied, as the Kick below may destroy the room when its only player leaves. `old` is
    // dangling after that call in either case.
    const std::string name = r.name;
    const bool last = r.players.size() == 1;
    Kick(old->peer, DisconnectCause::Replaced,
         "'" + p.nickname + "' joined room '" + name + "' again on another connection");
    // Its only player gone, the room closed with it.
    if (last) return fail(ErrorCode::RoomMissing, "room '" + name + "' closed: empty");
  }
  p.inLobby = false;
  AddPlayer(r, p, std::move(m.playerProperties));
  MarkLobbyDirty();
}

// Puts the peer in the room and brings it up to date. The newcomer gets Joined first, then the
// cached events; the snapshot must arrive before events that refer to its players.
void RoomService::AddPlayer(Room& room, Peer& p, PropertyTable properties) {
  Player pl;
  pl.actor = NextActor(room);
  pl.peer = p.id;
  pl.state = &p;
  pl.nickname = p.nickname;
  pl.properties = std::move(properties);
  // Stores a copy; the local `pl` is used for the messages below. Adding at the end keeps the
  // players in the order they joined, which the choice of a new master relies on.
  room.players.push_back(pl);
  p.room = &room;
  p.actor = pl.actor;
  if (room.master == 0) room.master = pl.actor;
  // Someone let in under a known name is already in the set, so this changes it only for a name
  // not yet there.
  if (room.started && !pl.nickname.empty()) room.members.insert(pl.nickname);

  msg::Joined joined;
  joined.localActor = pl.actor;
  RoomSnapshot& s = joined.room;
  s.name = room.name;
  s.maxPlayers = room.maxPlayers;
  s.isOpen = room.isOpen;
  s.isVisible = room.isVisible;
  s.properties = room.properties;
  s.lobbyKeys = room.lobbyKeys;
  s.scene = room.scene;
  s.masterActor = room.master;
  // The list includes the newcomer itself, which finds its own entry through localActor.
  for (const auto& other : room.players)
    s.players.push_back(PlayerRecord{other.actor, other.nickname, other.properties});
  SendTo(p.id, joined);
  SendToRoom(room, msg::PlayerEntered{PlayerRecord{pl.actor, pl.nickname, pl.properties}}, p.id);
  // Replayed in the order the events were first sent, so an object is spawned before the calls
  // made on it.
  for (const auto& e : room.cache) SendBytes(p.id, Channel::Reliable, e.frame);
  if (log_)
    log_->Info("'" + p.nickname + "' joined room '" + room.name + "' as actor " +
               std::to_string(pl.actor));
}

// Takes a peer out of its room but leaves the peer itself alive. Its player entry goes first, so
// none of the messages below are sent to it. The room may be destroyed here, and callers must not
// use it afterwards.
void RoomService::RemovePlayer(Peer& p) {
  Room& room = *p.room;
  int32_t actor = p.actor;
  p.room = nullptr;
  p.actor = 0;
  std::erase_if(room.players, [&](const Player& pl) { return pl.actor == actor; });
  if (log_)
    log_->Info("'" + p.nickname + "' left room '" + room.name + "' (actor " +
               std::to_string(actor) + ")");

  // Collected first, because RemoveCachedObject erases from the map being read. Room objects have
  // owner 0 and stay, as do the calls this player buffered on views that are not its own.
  std::vector<int32_t> gone;
  for (const auto& [first, spawned] : room.spawns)
    if (spawned.owner == actor) gone.push_back(first);
  for (int32_t first : gone) RemoveCachedObject(room, first);

  MarkLobbyDirty();
  if (room.players.empty()) {
    // A copy, since the room's own string dies with the room in the erase below.
    std::string name = room.name;
    if (log_) log_->Info("room '" + name + "' closed: empty");
    if (directory_) directory_->Release(name, self_);
    rooms_.erase(name);
    roomsClosed_ = true;
    return;
  }
  // Members see the leaver's objects vanish before they hear that their owner has gone.
  for (int32_t first : gone) SendToRoom(room, msg::DestroyEvent{Stamp{}, first}, kNoPeer);
  SendToRoom(room, msg::PlayerLeft{actor}, kNoPeer);
  if (room.master == actor) {
    // The front player is the one who has been in the room longest, so the choice needs no vote.
    room.master = room.players.front().actor;
    SendToRoom(room, msg::MasterSwitched{room.master}, kNoPeer);
    if (log_)
      log_->Info("room '" + room.name + "': actor " + std::to_string(room.master) +
                 " is the master now");
  }
}

void RoomService::Handle(Peer& p, msg::LeaveRoom&&) {
  if (!p.room) {
    Refuse(p, MessageKind::LeaveRoom, ErrorCode::NotInRoom, "not in a room");
    return;
  }
  RemovePlayer(p);
  // Sent after the removal, so the client gets no more room messages behind it.
  SendTo(p.id, msg::Left{});
}

void RoomService::Handle(Peer& p, msg::SetNickname&& m) {
  if (auto why = CheckName(m.nickname, "nickname"); !why.empty()) {
    Refuse(p, MessageKind::SetNickname, ErrorCode::InvalidArgument, why);
    return;
  }
  // Names must be unique within a room because a join under a taken name counts as the same player
  // coming back.
  if (p.room && FindNickname(*p.room, m.nickname, p.actor)) {
    Refuse(p, MessageKind::SetNickname, ErrorCode::InvalidArgument,
           "a player named '" + m.nickname + "' is in room '" + p.room->name + "'");
    return;
  }
  p.nickname = std::move(m.nickname);
  if (!p.room) return;
  if (Player* pl = FindPlayer(*p.room, p.actor)) pl->nickname = p.nickname;
  // A player renamed during the match comes back under either name.
  if (p.room->started && !p.nickname.empty()) p.room->members.insert(p.nickname);
  SendToRoom(*p.room, msg::NicknameChanged{p.actor, p.nickname}, kNoPeer);
}

void RoomService::Handle(Peer& p, msg::SetProperties&& m) {
  if (!p.room) {
    Refuse(p, MessageKind::SetProperties, ErrorCode::NotInRoom, "not in a room");
    return;
  }
  Room& room = *p.room;
  // kSelfTarget saves the client from giving its own number; from here on the actual actor is
  // used, also in the message to the room.
  int32_t target = m.target == kSelfTarget ? p.actor : m.target;
  PropertyTable* table = nullptr;
  if (target == kRoomTarget) {
    table = &room.properties;
  } else if (Player* pl = FindPlayer(room, target)) {
    table = &pl->properties;
  } else {
    Refuse(p, MessageKind::SetProperties, ErrorCode::NoSuchPlayer,
           "no actor " + std::to_string(target) + " in room '" + room.name + "'");
    return;
  }

  PropertyTable& changed = m.properties;
  // Held aside until the size checks have passed, so a refused change leaves the old password in
  // force.
  std::string newPassword;
  bool passwordChanged = false;
  if (target == kRoomTarget) {
    if (auto it = changed.find(kPasswordKey); it != changed.end()) {
      // The password is the service's secret: the master keeps it, members only see it.
      if (room.master != p.actor) {
        Refuse(p, MessageKind::SetProperties, ErrorCode::NotMaster,
               "only the master client changes the password");
        return;
      }
      if (!it->second.isNone() && !it->second.asString()) {
        Refuse(p, MessageKind::SetProperties, ErrorCode::InvalidArgument, "password is not text");
        return;
      }
      passwordChanged = true;
      // A None value leaves newPassword empty, which unlocks the room: JoinRoom asks for a
      // password only when the stored one is not empty.
      if (it->second.asString()) newPassword = *it->second.asString();
      it->second = PasswordMarker(newPassword);
    }
  }
  // The change is applied to a copy and checked as a whole, so a refusal leaves the real table
  // untouched. Changing {a:1, b:2} by {a:None, c:3} gives {b:2, c:3}.
  PropertyTable merged = *table;
  for (const auto& [key, value] : changed) {
    if (value.isNone())
      merged.erase(key);
    else
      merged[key] = value;
  }
  if (auto why = CheckTable(merged); !why.empty()) {
    Refuse(p, MessageKind::SetProperties, ErrorCode::PropertiesTooLarge, why);
    return;
  }
  if (target == kRoomTarget) {
    if (auto why = CheckListed(merged, room.lobbyKeys); !why.empty()) {
      Refuse(p, MessageKind::SetProperties, ErrorCode::PropertiesTooLarge, why);
      return;
    }
  }
  *table = std::move(merged);
  if (passwordChanged) room.password = std::move(newPassword);
  if (target == kRoomTarget) {
    for (const auto& [key, value] : changed)
      if (std::find(room.lobbyKeys.begin(), room.lobbyKeys.end(), key) != room.lobbyKeys.end())
        MarkLobbyDirty();
  }
  // Sent to everybody, the sender included, as its confirmation. Only the changes go out, with
  // None values intact so that members remove those keys; a password is already replaced by its
  // marker.
  SendToRoom(room, msg::PropertiesChanged{target, p.actor, std::move(changed)}, kNoPeer);
}

// ---- Relay and event cache -------------------------------------------------------------

bool RoomService::CacheHasRoom(const Room& room, size_t bytes) const {
  return static_cast<int>(room.cache.size()) < config_.limits.maxEventCache &&
         room.cacheBytes + bytes <= config_.limits.maxEventCacheBytes;
}

void RoomService::AppendCache(Room& room, CacheEntry entry) {
  room.cacheBytes += entry.frame.size();
  room.cache.push_back(std::move(entry));
}

// Forgets a spawned object along with its cached spawn and the cached calls on any of its views,
// so later joiners hear nothing of it. `first` must be the object's first view id; an unknown one
// is ignored.
void RoomService::RemoveCachedObject(Room& room, int32_t first) {
  auto it = room.spawns.find(first);
  if (it == room.spawns.end()) return;
  // Moved out before the entry is erased, since the ids are still needed to clean the other map
  // and the cache.
  std::vector<int32_t> ids = std::move(it->second.viewIds);
  room.spawns.erase(it);
  for (int32_t id : ids) room.viewToSpawn.erase(id);
  std::erase_if(room.cache, [&](const CacheEntry& e) {
    bool drop = e.kind == CacheEntry::Kind::Spawn
                    ? e.viewId == first
                    : std::find(ids.begin(), ids.end(), e.viewId) != ids.end();
    if (drop) room.cacheBytes -= e.frame.size();
    return drop;
  });
}

// Clears calls but keeps spawns, so a later joiner still gets the object, only without its past
// calls.
void RoomService::RemoveCachedCalls(Room& room, const std::vector<int32_t>& viewIds) {
  std::erase_if(room.cache, [&](const CacheEntry& e) {
    bool drop = e.kind == CacheEntry::Kind::Rpc &&
                std::find(viewIds.begin(), viewIds.end(), e.viewId) != viewIds.end();
    if (drop) room.cacheBytes -= e.frame.size();
    return drop;
  });
}

// Relays a call to the other members; the sender is left out. A buffered call that does not fit in
// the cache is not relayed at all, otherwise present members and later joiners would see different
// rooms.
void RoomService::HandleRpc(Peer& p, const RelayedFrame& m) {
  if (!p.room) {
    Refuse(p, MessageKind::Rpc, ErrorCode::NotInRoom, "not in a room");
    return;
  }
  Room& room = *p.room;
  WriteRpcEvent(StampOf(room, p), m, frame_);
  if (m.target == RpcTarget::AllBuffered) {
    if (!CacheHasRoom(room, frame_.size())) {
      Refuse(p, MessageKind::Rpc, ErrorCode::EventCacheFull,
             "the event cache of room '" + room.name + "' is full; '" + std::string(m.method) +
                 "' was not sent");
      return;
    }
    // Stores a copy of frame_, so the same bytes can still be relayed below.
    AppendCache(room, CacheEntry{CacheEntry::Kind::Rpc, m.viewId, frame_});
  }
  SendBytesToRoom(room, Channel::Reliable, frame_, p.id);
}

// Validates everything before changing the room, then records the object, caches its event and
// relays it. Every spawn is cached, so later joiners see the objects that are still there.
void RoomService::Handle(Peer& p, msg::Spawn&& m) {
  auto refuse = [&](ErrorCode code, std::string why) {
    Refuse(p, MessageKind::Spawn, code, std::move(why));
  };
  if (!p.room) return refuse(ErrorCode::NotInRoom, "not in a room");
  Room& room = *p.room;
  if (m.roomOwned && room.master != p.actor)
    return refuse(ErrorCode::NotMaster, "only the master client spawns room objects");
  if (m.templateName.empty()) return refuse(ErrorCode::InvalidArgument, "template name is empty");
  if (!NetStream::Finite(Value(m.position)) || !NetStream::Finite(Value(m.rotation)))
    return refuse(ErrorCode::InvalidArgument, "a spawn's position and rotation must be finite");
  if (!SpawnTemplateAllowed(m.templateName))
    return refuse(ErrorCode::InvalidArgument,
                  "template '" + m.templateName + "' is not one a client may spawn");
  // Room objects are counted under owner 0, so they have a limit of their own and do not use up
  // the master's.
  int32_t spawner = m.roomOwned ? 0 : p.actor;
  int live =
      static_cast<int>(std::count_if(room.spawns.begin(), room.spawns.end(),
                                     [&](const auto& kv) { return kv.second.owner == spawner; }));
  int cap = m.roomOwned ? config_.limits.maxRoomObjects : config_.limits.maxSpawnsPerPlayer;
  if (live >= cap)
    return refuse(ErrorCode::InvalidArgument,
                  std::string(m.roomOwned ? "the room holds" : "the player holds") +
                      " its limit of " + std::to_string(cap) + " spawned objects");
  if (m.viewIds.empty() || static_cast<int>(m.viewIds.size()) > config_.limits.maxViewIdsPerSpawn)
    return refuse(ErrorCode::InvalidArgument,
                  "a spawn takes 1.." + std::to_string(config_.limits.maxViewIdsPerSpawn) +
                      " view ids, not " + std::to_string(m.viewIds.size()));
  for (size_t i = 0; i < m.viewIds.size(); ++i) {
    int32_t id = m.viewIds[i];
    // Each actor owns a block of ids, and the block's first number is not used. If
    // kViewIdsPerActor were 1000, actor 3 could use 3001..3999 and the room 1..999. Separate
    // blocks let clients pick ids on their own without clashing.
    bool inRange = m.roomOwned ? id >= 1 && id < kViewIdsPerActor
                               : id / kViewIdsPerActor == p.actor && id % kViewIdsPerActor != 0;
    if (!inRange)
      return refuse(
          ErrorCode::ViewIdInvalid,
          "view id " + std::to_string(id) + " is not in the range of " +
              (m.roomOwned ? std::string("the room") : "actor " + std::to_string(p.actor)));
    // Compares with the ids before this one only, so a repeat is reported at its second
    // occurrence.
    if (std::find(m.viewIds.begin(), m.viewIds.begin() + i, id) != m.viewIds.begin() + i)
      return refuse(ErrorCode::ViewIdInvalid, "view id " + std::to_string(id) + " is repeated");
    if (room.viewToSpawn.count(id))
      return refuse(ErrorCode::ViewIdInUse, "view id " + std::to_string(id) + " is in use");
  }
  int32_t owner = m.roomOwned ? 0 : p.actor;
  msg::SpawnEvent ev{StampOf(room, p), owner,      std::move(m.templateName),
                     m.position,       m.rotation, m.viewIds};
  std::string error;
  if (!Encode(ev, frame_, error)) return;
  if (!CacheHasRoom(room, frame_.size()))
    return refuse(ErrorCode::EventCacheFull,
                  "the event cache of room '" + room.name + "' is full; nothing spawned");
  // The first id becomes the object's key. It is read here because the list is moved into the
  // spawn record two lines below.
  int32_t first = m.viewIds.front();
  for (int32_t id : m.viewIds) room.viewToSpawn.emplace(id, first);
  room.spawns.emplace(first, Room::Spawned{owner, std::move(m.viewIds)});
  AppendCache(room, CacheEntry{CacheEntry::Kind::Spawn, first, frame_});
  SendBytesToRoom(room, Channel::Reliable, frame_, p.id);
}

// Any view id of an object will do: it is resolved to the first one, and the whole object goes.
// The owner may destroy it, and so may the master, who is the only one able to remove room
// objects.
void RoomService::Handle(Peer& p, msg::Destroy&& m) {
  if (!p.room) {
    Refuse(p, MessageKind::Destroy, ErrorCode::NotInRoom, "not in a room");
    return;
  }
  Room& room = *p.room;
  auto it = room.viewToSpawn.find(m.viewId);
  if (it == room.viewToSpawn.end()) {
    Refuse(p, MessageKind::Destroy, ErrorCode::NoSuchObject,
           "no spawned object has view id " + std::to_string(m.viewId));
    return;
  }
  int32_t first = it->second;
  int32_t owner = room.spawns.at(first).owner;
  if (owner != p.actor && room.master != p.actor) {
    Refuse(p, MessageKind::Destroy, ErrorCode::NotOwner,
           "view " + std::to_string(m.viewId) + " belongs to " +
               (owner == 0 ? std::string("the room") : "actor " + std::to_string(owner)));
    return;
  }
  RemoveCachedObject(room, first);
  SendToRoom(room, msg::DestroyEvent{StampOf(room, p), first}, p.id);
}

void RoomService::Handle(Peer& p, msg::RemoveRpcs&& m) {
  if (!p.room) {
    Refuse(p, MessageKind::RemoveRpcs, ErrorCode::NotInRoom, "not in a room");
    return;
  }
  Room& room = *p.room;
  // A view that belongs to no spawned object stands alone with owner 0, so only the master may
  // clear its calls. For a spawned object the calls on all its views are cleared.
  std::vector<int32_t> ids{m.viewId};
  int32_t owner = 0;
  if (auto it = room.viewToSpawn.find(m.viewId); it != room.viewToSpawn.end()) {
    const Room::Spawned& spawned = room.spawns.at(it->second);
    ids = spawned.viewIds;
    owner = spawned.owner;
  }
  if (owner != p.actor && room.master != p.actor) {
    Refuse(p, MessageKind::RemoveRpcs, owner == 0 ? ErrorCode::NotMaster : ErrorCode::NotOwner,
           "only the owner or the master clears the calls of view " + std::to_string(m.viewId));
    return;
  }
  RemoveCachedCalls(room, ids);
}

void RoomService::Handle(Peer& p, msg::SetScene&& m) {
  if (!p.room) {
    Refuse(p, MessageKind::SetScene, ErrorCode::NotInRoom, "not in a room");
    return;
  }
  Room& room = *p.room;
  if (room.master != p.actor) {
    Refuse(p, MessageKind::SetScene, ErrorCode::NotMaster, "only the master client sets the scene");
    return;
  }
  // Kept in the room so that later joiners get it in their snapshot, as scene changes do not go
  // into the event cache.
  room.scene = m.scene;
  SendToRoom(room, msg::SceneChanged{StampOf(room, p), m.scene}, p.id);
}

// Relays a stream update to the other members without storing it; a later joiner waits for the
// next one.
void RoomService::HandleSerialize(Peer& p, const RelayedFrame& m) {
  // A stream message that crossed a leave on the way is stale, not an error.
  if (!p.room) return;
  WriteSerializeEvent(p.actor, m, frame_);
  SendBytesToRoom(*p.room, ChannelFor(MessageKind::SerializeEvent), frame_, p.id);
}

// Returns the client's token and time unchanged, so the client can match the answer and measure
// the round trip on its own clock.
void RoomService::Handle(Peer& p, msg::Ping&& m) {
  SendTo(p.id, msg::Pong{m.token, m.clientTimeUs});
}

void RoomService::Handle(Peer& p, msg::MovedHere&&) {
  p.movedHere = true;
}

void RoomService::Handle(Peer& p, msg::SetStarted&& m) {
  if (!p.room) {
    Refuse(p, MessageKind::SetStarted, ErrorCode::NotInRoom, "not in a room");
    return;
  }
  Room& room = *p.room;
  if (room.master != p.actor) {
    Refuse(p, MessageKind::SetStarted, ErrorCode::NotMaster,
           "only the master client marks the match started");
    return;
  }
  // A repeated start must not rebuild the list below, or a member whose connection is down at that
  // moment would lose the right to come back.
  if (room.started == m.started) return;
  room.started = m.started;
  // Starting records the nicknames of those present; ending leaves the set empty. Unnamed players
  // are not recorded, so they cannot rejoin a running match.
  room.members.clear();
  if (room.started)
    for (const Player& pl : room.players)
      if (!pl.nickname.empty()) room.members.insert(pl.nickname);
  if (log_)
    log_->Info("room '" + room.name + "': the match " +
               (room.started ? "started with " + std::to_string(room.members.size()) + " players"
                             : "is over"));
  MarkLobbyDirty();
}

// ---- Directory -------------------------------------------------------------------------

void RoomService::SendElsewhere(Peer& p, const std::string& holder, MessageKind op,
                                const std::string& room) {
  if (log_)
    log_->Info("'" + p.nickname + "' sent to " + holder + " for room '" + room + "' (" +
               KindName(op) + ")");
  SendTo(p.id, msg::MoveTo{holder, op, room});
}

// Publishes this service's state and reads that of the others, at most once per
// kDirectorySyncInterval.
void RoomService::SyncDirectory() {
  if (now_ - lastDirectorySync_ < kDirectorySyncInterval) return;
  lastDirectorySync_ = now_;
  // Publishes also without a change once the renewal interval is over, because publishing is what
  // keeps this service's lease alive.
  if (directoryDirty_ || now_ - lastPublish_ >= kDirectoryRenewInterval) {
    directoryDirty_ = false;
    lastPublish_ = now_;
    std::vector<RoomListEntry> listed;
    for (const auto& [name, room] : rooms_)
      if (Listed(*room)) listed.push_back(ListEntry(*room));
    // Everyone connected counts: the players in the lobby cost the service too.
    auto players = static_cast<int32_t>(peers_.size());
    directory_->Publish(DirectoryLoad{self_, players, static_cast<int32_t>(rooms_.size())},
                        std::move(listed));
  }
  // Read on every sync, whether or not anything was published, as the others change independently
  // of this service.
  std::vector<DirectoryRoom> others = directory_->Others(self_);
  bool same = others.size() == otherRooms_.size() &&
              std::equal(others.begin(), others.end(), otherRooms_.begin(),
                         [](const DirectoryRoom& a, const DirectoryRoom& b) {
                           return a.holder == b.holder && a.entry == b.entry;
                         });
  // An unchanged answer must not mark the lobby as changed, or every sync would send the full list
  // to everyone in it.
  if (same) return;
  otherRooms_ = std::move(others);
  lobbyDirty_ = true;
}

}  // namespace hollow::net

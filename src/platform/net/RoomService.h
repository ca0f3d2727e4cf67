#pragma once
// The room service: lobby, rooms, players, properties, the relay of remote calls,
// spawns and serialization streams, and each room's ordered event cache. A library
// with no I/O: a transport hands it (peer, bytes) and connect/disconnect, and it
// answers through a ServiceOutput. One thread; nothing is locked.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/net/Protocol.h"
#include "platform/net/RoomDirectory.h"
#include "platform/net/ServiceLimits.h"
#include "platform/net/Transport.h"

namespace hollow::net {

struct ServiceConfig {
  /// Clients of another game version are refused; empty accepts every version.
  std::string gameVersion = "1.0";
  ServiceLimits limits;
};

/// Where the service's answers go.
class ServiceOutput {
 public:
  virtual ~ServiceOutput() = default;
  /// One encoded frame for `peer`; the bytes are valid during the call only.
  virtual void Send(PeerId peer, Channel channel, std::span<const uint8_t> bytes) = 0;
  /// The same frame for each of `peers`.
  virtual void SendToEach(std::span<const PeerId> peers, Channel channel,
                          std::span<const uint8_t> bytes) {
    for (PeerId peer : peers) Send(peer, channel, bytes);
  }
  /// Ends the peer's connection after what was sent to it. The service has already
  /// forgotten the peer and ignores anything more from it.
  virtual void DisconnectPeer(PeerId peer, DisconnectCause cause) = 0;
  /// Bytes sent to `peer` that have not reached it yet (0 when the output cannot tell).
  virtual size_t QueuedBytes(PeerId) const { return 0; }
};

/// What the service dropped from one peer.
struct PeerStats {
  int malformed = 0;    ///< did not decode, or a kind a client may not send, or sent before hello
  int oversized = 0;    ///< longer than maxMessageBytes
  int rateLimited = 0;  ///< over the message rate
  int refused = 0;      ///< decoded, but the operation was refused
  int unsent = 0;       ///< stream messages to the peer dropped while its queue waited
};

class RoomService {
 public:
  /// `output` and `log` (optional) must outlive the service.
  RoomService(ServiceConfig config, ServiceOutput& output, Log* log = nullptr);
  ~RoomService();
  RoomService(const RoomService&) = delete;
  RoomService& operator=(const RoomService&) = delete;

  /// The transport accepted a connection from `address` (empty when unknown: such
  /// peers are not counted per address).
  void OnPeerConnected(PeerId peer, std::string_view address = {});
  /// The connection ended; the peer leaves its room.
  void OnPeerDisconnected(PeerId peer);
  /// One message from `peer`; anything malformed is dropped and counted.
  void OnReceive(PeerId peer, Channel channel, std::span<const uint8_t> bytes);
  /// Moves the service's clock (seconds, only differences matter): refills rate limits,
  /// ends peers that never said hello, sends due room-list updates.
  void Update(double nowSeconds);
  /// Tells every peer why and disconnects them all.
  void DisconnectAll(DisconnectCause cause, std::string_view message);

  /// Lists this service's rooms together with those of other services: names are
  /// claimed in `directory` on creation, the listed rooms and the load are published
  /// under `self` (the "host:port" clients reach this service at) from Update, and a
  /// join or creation that belongs elsewhere is answered with a MoveTo. `directory`
  /// must outlive the service; nullptr (the default) keeps the service on its own.
  void UseDirectory(RoomDirectory* directory, std::string self);
  /// How often the directory is read and changes published (seconds), and how often
  /// the lease is renewed when nothing changed.
  static constexpr double kDirectorySyncInterval = 0.25;
  static constexpr double kDirectoryRenewInterval = 1.0;

  const ServiceConfig& config() const { return config_; }
  size_t peerCount() const { return peers_.size(); }
  size_t roomCount() const { return rooms_.size(); }
  /// Drop counts of a connected peer; nullptr for an unknown one.
  const PeerStats* stats(PeerId peer) const;
  /// Event-cache length of a room; -1 when there is no such room.
  int eventCacheLength(std::string_view room) const;
  /// Bytes the service holds for a peer until its pacing lets them out; 0 for an unknown one.
  size_t queuedBytes(PeerId peer) const;

 private:
  struct Peer;
  struct Room;
  struct Player;
  struct CacheEntry;
  struct Address;
  struct Backoff;

  void Handle(Peer& p, msg::Hello&& m);
  void Handle(Peer& p, msg::JoinLobby&& m);
  void Handle(Peer& p, msg::CreateRoom&& m);
  void Handle(Peer& p, msg::JoinRoom&& m);
  void Handle(Peer& p, msg::LeaveRoom&& m);
  void Handle(Peer& p, msg::SetNickname&& m);
  void Handle(Peer& p, msg::SetProperties&& m);
  /// A remote call, relayed in place.
  void HandleRpc(Peer& p, const RelayedFrame& m);
  void Handle(Peer& p, msg::Spawn&& m);
  void Handle(Peer& p, msg::Destroy&& m);
  void Handle(Peer& p, msg::RemoveRpcs&& m);
  void Handle(Peer& p, msg::SetScene&& m);
  /// A stream update, relayed in place.
  void HandleSerialize(Peer& p, const RelayedFrame& m);
  void Handle(Peer& p, msg::Ping&& m);
  void Handle(Peer& p, msg::MovedHere&& m);
  void Handle(Peer& p, msg::SetStarted&& m);

  template <class M>
  void SendTo(PeerId peer, const M& message);
  template <class M>
  void SendToRoom(const Room& room, const M& message, PeerId except);
  void SendBytes(PeerId peer, Channel channel, std::span<const uint8_t> bytes);
  void SendBytes(Peer& p, Channel channel, std::span<const uint8_t> bytes);
  /// What may not go now: a reliable frame waits in the outbox, a stream update is dropped.
  void Hold(Peer& p, Channel channel, std::span<const uint8_t> bytes);
  /// Takes what sending `size` bytes to `p` now costs, when its pacing and window allow.
  bool MaySendNow(Peer& p, size_t size);
  void SendBytesToRoom(const Room& room, Channel channel, std::span<const uint8_t> bytes,
                       PeerId except);
  void Refuse(Peer& p, MessageKind op, ErrorCode code, std::string message);

  /// Sends what the pacing of `p` lets out now.
  void Drain(Peer& p);
  /// Refills the pacing bucket of `p` up to now.
  void RefillSend(Peer& p);
  /// Disconnects the peers whose queue overflowed while something was being sent.
  void KickOverflowed();
  /// A join or creation may go ahead: the rates of the connection and of its address
  /// allow it. Empty when it may, else why not.
  std::string JoinAllowed(Peer& p);
  /// Empty unless wrong passwords from the peer or its address keep it waiting.
  std::string PasswordWait(const Peer& p) const;
  void PasswordFailed(Peer& p);
  void ForgetQuietAddresses();
  /// Checks the properties a room shows in the lobby; empty when they fit.
  std::string CheckListed(const PropertyTable& properties,
                          const std::vector<std::string>& lobbyKeys) const;
  int32_t NextActor(Room& room);
  bool SpawnTemplateAllowed(const std::string& name) const;
  void ReturnFreedMemory();

  /// The connected peer of that id, or nullptr: looked up for every message received.
  Peer* FindPeer(PeerId peer) const;
  /// Counts a malformed or oversized message; kicks past the limit. False once kicked.
  bool Strike(Peer& p, int& counter, const std::string& why);
  void Kick(PeerId peer, DisconnectCause cause, std::string message);
  void Forget(PeerId peer);

  /// Checks a merged table against the limits; empty when it fits.
  std::string CheckTable(const PropertyTable& table) const;
  std::string CheckName(const std::string& name, const char* what) const;
  void AddPlayer(Room& room, Peer& p, PropertyTable properties);
  void RemovePlayer(Peer& p);
  void RemoveCachedObject(Room& room, int32_t primaryViewId);
  void RemoveCachedCalls(Room& room, const std::vector<int32_t>& viewIds);
  bool CacheHasRoom(const Room& room, size_t bytes) const;
  void AppendCache(Room& room, CacheEntry entry);
  Player* FindPlayer(Room& room, int32_t actor);
  /// The player of `room` other than `except` who goes by `nickname`; nullptr for none
  /// and for an empty nickname, which names nobody.
  Player* FindNickname(Room& room, std::string_view nickname, int32_t except = 0);
  Stamp StampOf(const Room& room, const Peer& p) const;
  void MarkLobbyDirty() {
    lobbyDirty_ = true;
    directoryDirty_ = true;
  }
  /// Publishes what changed and reads the other services' rooms, at the directory's pace.
  void SyncDirectory();
  /// Sends a request to the service that should carry it out.
  void SendElsewhere(Peer& p, const std::string& holder, MessageKind op, const std::string& room);
  void SendLobbyUpdate();
  RoomListEntry ListEntry(const Room& room) const;
  void FillRoomList(msg::RoomList& list);
  bool Listed(const Room& room) const;

  ServiceConfig config_;
  ServiceOutput& out_;
  Log* log_;
  double now_ = 0;
  double lastLobbyUpdate_ = -1e9;
  bool lobbyDirty_ = false;
  std::unordered_map<PeerId, std::unique_ptr<Peer>> peers_;
  /// The peers by the low bits of their id, in front of `peers_`: transports hand ids
  /// out in turn, so one entry nearly always holds the peer asked for.
  mutable std::vector<Peer*> index_;
  std::map<std::string, std::unique_ptr<Room>, std::less<>> rooms_;
  std::unordered_map<std::string, std::unique_ptr<Address>> addresses_;
  /// When each peer's hello is due, in connection order; stale entries are skipped.
  std::deque<std::pair<double, PeerId>> helloDue_;
  /// The peers whose outbox holds frames, each once.
  std::vector<PeerId> waiting_;
  std::vector<PeerId> overflowed_;  ///< peers to let go once the current operation is done
  bool roomsClosed_ = false;        ///< since memory was last handed back
  double lastTrim_ = 0;
  double lastSweep_ = 0;
  std::set<std::string, std::less<>> lastListed_;  ///< the rooms the last update listed
  RoomDirectory* directory_ = nullptr;
  std::string self_;             ///< this service's address in the directory
  bool directoryDirty_ = false;  ///< rooms or load changed since the last publish
  double lastDirectorySync_ = -1e9;
  double lastPublish_ = -1e9;
  std::vector<DirectoryRoom> otherRooms_;  ///< as the directory listed them at the last sync
  std::vector<uint8_t> frame_;             ///< scratch for encoding
  std::vector<PeerId> recipients_;         ///< scratch for a relay to a room
};

}  // namespace hollow::net

#pragma once
// The client side of the room protocol: operations queued as messages, the service's
// answers turned into local copies (room, players, local actor) and events for the
// game thread. Knows nothing of the engine's objects; view ids and method names are
// plain values here. One thread.
//
// A frame of the game: Poll() reads what arrived; drain the events with NextEvent();
// call operations; Flush() sends them.
//
// What arrived is applied to the local copies one message at a time, as NextEvent hands
// out its event: while an event is handled, the room, its players and their properties
// are as they were at that event, never ahead of it (a player who has left since is still
// listed). Operations called from a handler act on that state; when one leaves the room or
// disconnects, the messages of the old room that are not applied yet are dropped.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Value.h"
#include "platform/net/NetEvent.h"
#include "platform/net/Protocol.h"
#include "platform/net/Transport.h"

namespace hollow::net {

enum class ConnectionState : uint8_t {
  Disconnected,
  Connecting,
  ConnectedToMaster,  ///< the lobby level: connected, in no room and not in the lobby
  InLobby,            ///< receiving room-list updates
  Joining,            ///< a create or join is under way
  InRoom,
};
const char* StateName(ConnectionState state);

/// The local copy of one player of the room.
struct PlayerInfo {
  int32_t actor = 0;
  std::string nickname;
  PropertyTable properties;
  bool isMaster = false;
  bool isLocal = false;
};

/// The local copy of the room the client is in.
struct RoomInfo {
  std::string name;
  int32_t maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  PropertyTable properties;  ///< "password" holds "locked" or "", never the password
  std::vector<std::string> lobbyKeys;
  int32_t scene = kNoScene;  ///< the master's scene, for scene following
};

class RoomConnection {
 public:
  /// Opens a transport to a service at "host:port", for a create or join that the
  /// service sends on to another one; nullptr when the address cannot be reached.
  using Dialer = std::function<std::unique_ptr<ClientTransport>(const std::string& address)>;
  /// A move that has not reached the other service by then fails the request.
  static constexpr double kMoveTimeoutSeconds = 10.0;

  explicit RoomConnection(std::unique_ptr<ClientTransport> transport);
  ~RoomConnection();
  RoomConnection(const RoomConnection&) = delete;
  RoomConnection& operator=(const RoomConnection&) = delete;

  /// Swaps the transport, e.g. for a private in-process service in offline mode.
  /// Only while disconnected; false otherwise.
  bool SetTransport(std::unique_ptr<ClientTransport> transport);
  /// How a move to another service connects. Without one, a move fails the request.
  void SetDialer(Dialer dialer) { dialer_ = std::move(dialer); }

  // ---- Connection ----------------------------------------------------------------------
  /// Starts connecting; ConnectedEvent or ConnectionFailedEvent follows. False unless
  /// disconnected, or when the transport cannot start.
  bool Connect(std::string gameVersion, std::string nickname);
  /// Ends the connection at once, after sending what is queued; queues a DisconnectedEvent
  /// (ConnectionFailedEvent while still connecting) with ClientRequest. Connect, or
  /// SetTransport, may follow right away.
  void Disconnect();
  /// Enters the lobby (from the lobby level); JoinedLobbyEvent and a RoomListEvent follow.
  bool JoinLobby();

  // ---- Rooms ---------------------------------------------------------------------------
  /// Creates and joins a room (from the lobby level or the lobby); CreatedEvent then
  /// JoinedEvent, or CreateFailedEvent, follow. The local player's properties go along.
  /// When the service sends the request on to another service, the connection moves
  /// there and asks again, once: the events are the same, and a move that fails ends
  /// in CreateFailedEvent (or JoinFailedEvent) with ErrorCode::MoveFailed, still
  /// connected where it was.
  bool CreateRoom(std::string name, RoomOptions options);
  /// Joins a room by name; JoinedEvent or JoinFailedEvent (with the cause) follow.
  bool JoinRoom(std::string name, std::string password = {});
  /// Leaves the room; the local copies are dropped now, LeftRoomEvent and ConnectedEvent
  /// follow. The local player's properties stay until ClearLocalProperties().
  bool LeaveRoom();
  /// Sets the nickname, now and for later connections; others see it in the room.
  void SetNickname(std::string nickname);

  // ---- Properties ----------------------------------------------------------------------
  /// Merges `properties` into a player's table on every client, this one included, when
  /// the service's answer arrives (none values remove keys). `actor` is an actor of the
  /// room or kSelfTarget. Outside a room only kSelfTarget is taken: the table is kept
  /// locally and goes along with the next create or join. False when not taken, or when a
  /// value cannot travel (see lastError()).
  bool SetPlayerProperties(int32_t actor, PropertyTable properties);
  bool SetLocalPlayerProperties(PropertyTable properties) {
    return SetPlayerProperties(kSelfTarget, std::move(properties));
  }
  /// The same for the room's table; in a room only.
  bool SetRoomProperties(PropertyTable properties);
  /// Empties the local player's table on this client only.
  void ClearLocalProperties();

  // ---- Objects and calls (in a room only) ----------------------------------------------
  /// Sends a remote call to the other clients; the caller runs its own call itself.
  bool Rpc(int32_t viewId, std::string method, ValueList args, RpcTarget target);
  /// Announces an object the caller has created; the first view id names it. Player-owned
  /// ids come from AllocateViewId(false); room objects (master only) from AllocateViewId(true).
  bool Spawn(std::string templateName, Vec3 position, Quat rotation, std::vector<int32_t> viewIds,
             bool roomOwned);
  /// Destroys a spawned object on the other clients, with its buffered calls.
  bool Destroy(int32_t viewId);
  /// Drops the buffered calls of one object (all its views when it was spawned).
  bool RemoveRpcs(int32_t viewId);
  /// The master sets the room's scene; the others get SceneChangedEvent, late joiners the
  /// scene in their room copy.
  bool SetScene(int32_t scene);
  /// The master marks the room's match as running or over (see msg::SetStarted).
  bool SetStarted(bool started);
  /// Sends one serialization of a view to the others, unreliable.
  bool Serialize(int32_t viewId, ValueList values);
  /// A view id not in use: in the local actor's range, or the room-object range. 0 when
  /// the range is used up or the client is not in a room.
  int32_t AllocateViewId(bool roomOwned);

  /// Asks for an echo; PingResultEvent follows.
  bool Ping();

  // ---- Driving -------------------------------------------------------------------------
  /// Hands everything queued to the transport and puts it on the wire.
  void Flush();
  /// Reads what arrived and keeps it for NextEvent. Waits up to `timeoutMs` when nothing
  /// is there.
  void Poll(int timeoutMs = 0);
  /// The oldest event, after applying the messages up to it to the local copies; false
  /// when there is none.
  bool NextEvent(NetEvent& out);
  /// Applies every message read so far to the local copies; their events stay queued for
  /// NextEvent. For a client that holds its events back but not its state (offline mode,
  /// where operations complete at once, while a scene loads).
  void ApplyReceived();
  /// Events queued plus messages not applied yet.
  size_t pendingEvents() const { return events_.size() + inbox_.size(); }

  // ---- Local copies (as of the last event NextEvent handed out) ------------------------
  ConnectionState state() const { return state_; }
  bool connected() const { return state_ >= ConnectionState::ConnectedToMaster; }
  bool inLobby() const { return state_ == ConnectionState::InLobby; }
  bool inRoom() const { return state_ == ConnectionState::InRoom; }
  const std::string& nickname() const { return nickname_; }
  /// nullptr outside a room.
  const RoomInfo* room() const { return inRoom() ? &room_ : nullptr; }
  /// In actor order, the local player included; empty outside a room.
  const std::vector<PlayerInfo>& players() const { return players_; }
  const PlayerInfo* player(int32_t actor) const;
  int32_t localActor() const { return inRoom() ? localActor_ : 0; }
  int32_t masterActor() const { return inRoom() ? masterActor_ : 0; }
  bool isMaster() const { return inRoom() && masterActor_ == localActor_; }
  /// The local player's table: in the room, or kept for the next one.
  const PropertyTable& localProperties() const { return localProperties_; }
  /// The rooms of the latest list update, without the removed ones.
  const std::vector<RoomListEntry>& roomList() const { return roomList_; }
  /// Why the last operation returned false.
  const std::string& lastError() const { return lastError_; }
  /// Messages from the service that did not decode (dropped).
  int malformedCount() const { return malformed_; }
  /// A move to another service is under way (connecting there, not welcomed yet).
  bool moving() const { return moveTransport_ != nullptr; }

 private:
  struct Outgoing {
    Channel channel;
    std::vector<uint8_t> bytes;
  };
  /// A message read by Poll, or the transport's end (`lost`), waiting for NextEvent.
  struct Arrival {
    bool lost = false;
    Message message;
    double seconds = 0;       // the transport's clock when it was read
    uint32_t generation = 0;  // of the transport it came from
    std::string why;          // for `lost`: what ended it, when not the network
  };
  /// The create or join under way, kept to be repeated after a move.
  struct Request {
    MessageKind op = MessageKind::JoinRoom;
    msg::CreateRoom create;
    msg::JoinRoom join;
    bool moved = false;  ///< moved once already: a second move fails it
    const std::string& room() const {
      return op == MessageKind::CreateRoom ? create.name : join.name;
    }
  };

  template <class M>
  bool Queue(const M& message);
  bool Refuse(std::string why);
  void OnTransportEvent(TransportEvent& e);
  void OnMoveTransportEvent(TransportEvent& e);
  void ApplyMove(Arrival&& arrival);
  /// Reports the request under way as failed, with `why`; the connection stays.
  void FailRequest(std::string why);
  void DropMove();
  void Apply(Arrival&& arrival);
  void OnMessage(Message&& m);
  void End(DisconnectCause cause, std::string message);
  void ResetRoom();
  PlayerInfo* FindPlayer(int32_t actor);
  void Merge(PropertyTable& table, const PropertyTable& changed);
  void Track(const std::vector<int32_t>& viewIds);
  void Untrack(int32_t firstViewId);

  void On(msg::Welcome&& m);
  void On(msg::Disconnecting&& m);
  void On(msg::JoinedLobby&& m);
  void On(msg::RoomList&& m);
  void On(msg::Created&& m);
  void On(msg::CreateFailed&& m);
  void On(msg::Joined&& m);
  void On(msg::JoinFailed&& m);
  void On(msg::Left&& m);
  void On(msg::PlayerEntered&& m);
  void On(msg::PlayerLeft&& m);
  void On(msg::MasterSwitched&& m);
  void On(msg::PropertiesChanged&& m);
  void On(msg::NicknameChanged&& m);
  void On(msg::RpcEvent&& m);
  void On(msg::SpawnEvent&& m);
  void On(msg::DestroyEvent&& m);
  void On(msg::SceneChanged&& m);
  void On(msg::SerializeEvent&& m);
  void On(msg::Pong&& m);
  void On(msg::Refused&& m);
  void On(msg::MoveTo&& m);

  std::unique_ptr<ClientTransport> transport_;
  uint32_t generation_ = 1;  ///< of transport_; arrivals of older transports are dropped
  uint32_t nextGeneration_ = 2;
  std::unique_ptr<ClientTransport> moveTransport_;
  uint32_t moveGeneration_ = 0;
  std::string moveAddress_;
  double moveStartedAt_ = 0;
  Dialer dialer_;
  std::optional<Request> request_;
  ConnectionState state_ = ConnectionState::Disconnected;
  ConnectionState stateBeforeJoin_ = ConnectionState::ConnectedToMaster;
  std::string gameVersion_;
  std::string nickname_;
  RoomInfo room_;
  std::vector<PlayerInfo> players_;
  int32_t localActor_ = 0;
  int32_t masterActor_ = 0;
  PropertyTable localProperties_;
  std::vector<RoomListEntry> roomList_;
  std::map<int32_t, std::vector<int32_t>> spawned_;  ///< live spawns by first view id
  std::map<int32_t, int32_t> viewToSpawn_;
  int32_t nextPlayerView_ = 1;
  int32_t nextRoomView_ = kFirstRoomObjectViewId;
  uint32_t nextPingToken_ = 1;
  std::vector<Outgoing> outgoing_;
  std::deque<NetEvent> events_;
  std::deque<Arrival> inbox_;
  double arrivedAt_ = 0;  // of the message being applied
  std::vector<TransportEvent> incoming_;
  std::string lastError_;
  int malformed_ = 0;
};

}  // namespace hollow::net

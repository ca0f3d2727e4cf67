#pragma once
// The wire protocol between a room service and its clients. Every frame is
//   [protocol version: u8] [message kind: u8] [the message's fields]
// and one frame is one transport message. Field encodings are in WireWriter.h.
//
// Sections: constants and enumerations; shared records; client-to-service messages;
// service-to-client messages; encoding and decoding.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine/Value.h"
#include "platform/net/Transport.h"
#include "platform/net/WireReader.h"
#include "platform/net/WireWriter.h"

namespace hollow::net {

// ---- Constants and enumerations --------------------------------------------------------

inline constexpr uint8_t kProtocolVersion = 2;

/// View ids: a player's spawned objects use actor * kViewIdsPerActor + n, n in 1..999.
/// Ids below kViewIdsPerActor belong to the room: scene objects keep the ids below
/// kFirstRoomObjectViewId, room-object spawns use the ids from it up.
inline constexpr int32_t kViewIdsPerActor = 1000;
inline constexpr int32_t kFirstRoomObjectViewId = 500;
/// The largest actor number whose view ids still fit an int32.
inline constexpr int32_t kMaxActor = INT32_MAX / kViewIdsPerActor - 1;

/// Actor numbers with a meaning of their own.
inline constexpr int32_t kServiceActor = 0;  ///< a stamp from the service itself
inline constexpr int32_t kRoomTarget = 0;    ///< property updates aimed at the room
inline constexpr int32_t kSelfTarget = -1;   ///< property updates aimed at the sender
inline constexpr int32_t kNoScene = -1;

enum class MessageKind : uint8_t {
  // client to service
  Hello = 1,
  JoinLobby,
  CreateRoom,
  JoinRoom,
  LeaveRoom,
  SetNickname,
  SetProperties,
  Rpc,
  Spawn,
  Destroy,
  RemoveRpcs,
  SetScene,
  Serialize,
  Ping,
  MovedHere,
  SetStarted,
  // service to client
  Welcome = 64,
  Disconnecting,
  JoinedLobby,
  RoomList,
  Created,
  CreateFailed,
  Joined,
  JoinFailed,
  Left,
  PlayerEntered,
  PlayerLeft,
  MasterSwitched,
  PropertiesChanged,
  NicknameChanged,
  RpcEvent,
  SpawnEvent,
  DestroyEvent,
  SceneChanged,
  SerializeEvent,
  Pong,
  Refused,
  MoveTo,
};
bool IsValidEnum(MessageKind kind);
/// True for the kinds a client may send.
inline bool IsClientKind(MessageKind kind) {
  return static_cast<uint8_t>(kind) < 64;
}
const char* KindName(MessageKind kind);

enum class RpcTarget : uint8_t {
  All,          ///< every other client in the room now
  AllBuffered,  ///< the same, and kept for every client that joins later
};
bool IsValidEnum(RpcTarget target);

/// Why the service refused an operation.
enum class ErrorCode : uint8_t {
  None,
  NotReady,         ///< not valid in the sender's current state
  InvalidArgument,  ///< a name, count or value the service cannot take
  RoomNameTaken,
  TooManyRooms,
  RoomMissing,
  RoomFull,
  RoomClosed,
  WrongPassword,
  AlreadyInRoom,
  NotInRoom,
  NotMaster,      ///< only the master client may do this
  NotOwner,       ///< only the object's owner (or the master) may do this
  ViewIdInvalid,  ///< outside the sender's range, or repeated
  ViewIdInUse,
  NoSuchObject,
  NoSuchPlayer,
  PropertiesTooLarge,  ///< the table would pass its entry or byte limit
  EventCacheFull,
  MoveFailed,  ///< the client was sent to another service and could not get there
};
bool IsValidEnum(ErrorCode code);
const char* ErrorCodeName(ErrorCode code);

/// Why a connection ended or never started.
enum class DisconnectCause : uint8_t {
  None,
  ClientRequest,
  ServerShutdown,
  GameVersionMismatch,
  ProtocolVersionMismatch,
  ServerFull,
  BadHello,           ///< a nickname or version the service cannot take
  MalformedMessages,  ///< too many messages that did not decode
  MessageFlood,       ///< kept sending past the rate limit
  HelloTimeout,       ///< connected but never said hello
  ConnectionLost,
  CouldNotConnect,
  Replaced,  ///< the same player joined its room again on another connection
};
bool IsValidEnum(DisconnectCause cause);
const char* CauseName(DisconnectCause cause);

/// The channel a message of this kind travels on.
inline Channel ChannelFor(MessageKind kind) {
  return kind == MessageKind::Serialize || kind == MessageKind::SerializeEvent ? Channel::Unreliable
                                                                               : Channel::Reliable;
}

// ---- Shared records --------------------------------------------------------------------

/// Who sent a relayed call, spawn or destroy, as the service saw it when it arrived.
struct Stamp {
  int32_t actor = kServiceActor;  ///< kServiceActor when the service itself sends it
  bool wasMaster = false;         ///< the sender was the master client at that moment
  static constexpr bool kRecord = true;
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.actor);
    f(s.wasMaster);
  }
  bool operator==(const Stamp&) const = default;
};

struct RoomOptions {
  int32_t maxPlayers = 0;  ///< fixed at creation; 0 takes the service's per-room limit
  bool isOpen = true;      ///< closed rooms refuse joins and leave the lobby list
  bool isVisible = true;   ///< invisible rooms are joined by name only
  PropertyTable customProperties;
  std::vector<std::string> lobbyKeys;  ///< the custom properties the lobby list shows, in order
  static constexpr bool kRecord = true;
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.maxPlayers);
    f(s.isOpen);
    f(s.isVisible);
    f(s.customProperties);
    f(s.lobbyKeys);
  }
  bool operator==(const RoomOptions&) const = default;
};

struct PlayerRecord {
  int32_t actor = 0;
  std::string nickname;
  PropertyTable properties;
  static constexpr bool kRecord = true;
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.actor);
    f(s.nickname);
    f(s.properties);
  }
  bool operator==(const PlayerRecord&) const = default;
};

/// One room of the lobby list: what a room browser shows.
struct RoomListEntry {
  std::string name;
  int32_t playerCount = 0;
  int32_t maxPlayers = 0;
  bool isOpen = true;
  PropertyTable properties;  ///< only the room's lobby keys
  bool removed = false;      ///< the room left the list since the previous update
  bool started = false;      ///< its match runs: only the players it started with may join
  static constexpr bool kRecord = true;
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.name);
    f(s.playerCount);
    f(s.maxPlayers);
    f(s.isOpen);
    f(s.properties);
    f(s.removed);
    f(s.started);
  }
  bool operator==(const RoomListEntry&) const = default;
};

/// Everything a client needs about the room it joins.
struct RoomSnapshot {
  std::string name;
  int32_t maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  PropertyTable properties;
  std::vector<std::string> lobbyKeys;
  int32_t scene = kNoScene;  ///< the scene the master set, for scene following
  int32_t masterActor = 0;
  std::vector<PlayerRecord> players;  ///< in actor order
  static constexpr bool kRecord = true;
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.name);
    f(s.maxPlayers);
    f(s.isOpen);
    f(s.isVisible);
    f(s.properties);
    f(s.lobbyKeys);
    f(s.scene);
    f(s.masterActor);
    f(s.players);
  }
  bool operator==(const RoomSnapshot&) const = default;
};

namespace msg {

#define HOLLOW_NET_MESSAGE(Name)                          \
  static constexpr MessageKind kKind = MessageKind::Name; \
  static constexpr bool kRecord = true;                   \
  bool operator==(const Name&) const = default

// ---- Client to service -----------------------------------------------------------------

struct Hello {
  std::string gameVersion;
  std::string nickname;
  HOLLOW_NET_MESSAGE(Hello);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.gameVersion);
    f(s.nickname);
  }
};

struct JoinLobby {
  HOLLOW_NET_MESSAGE(JoinLobby);
  template <class S, class F>
  static void Fields(S&, F&) {}
};

struct CreateRoom {
  std::string name;
  RoomOptions options;
  PropertyTable playerProperties;  ///< the creator's table, carried into the room
  HOLLOW_NET_MESSAGE(CreateRoom);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.name);
    f(s.options);
    f(s.playerProperties);
  }
};

struct JoinRoom {
  std::string name;
  std::string password;
  PropertyTable playerProperties;
  HOLLOW_NET_MESSAGE(JoinRoom);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.name);
    f(s.password);
    f(s.playerProperties);
  }
};

struct LeaveRoom {
  HOLLOW_NET_MESSAGE(LeaveRoom);
  template <class S, class F>
  static void Fields(S&, F&) {}
};

struct SetNickname {
  std::string nickname;
  HOLLOW_NET_MESSAGE(SetNickname);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.nickname);
  }
};

/// Merges `properties` into a table; a none value removes its key.
struct SetProperties {
  int32_t target = kRoomTarget;  ///< kRoomTarget, kSelfTarget or an actor number
  PropertyTable properties;
  HOLLOW_NET_MESSAGE(SetProperties);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.target);
    f(s.properties);
  }
};

struct Rpc {
  int32_t viewId = 0;
  std::string method;
  ValueList args;
  RpcTarget target = RpcTarget::All;
  HOLLOW_NET_MESSAGE(Rpc);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.viewId);
    f(s.method);
    f(s.args);
    f(s.target);
  }
};

struct Spawn {
  std::string templateName;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  std::vector<int32_t> viewIds;  ///< the object's views; the first names the object
  bool roomOwned = false;
  HOLLOW_NET_MESSAGE(Spawn);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.templateName);
    f(s.position);
    f(s.rotation);
    f(s.viewIds);
    f(s.roomOwned);
  }
};

struct Destroy {
  int32_t viewId = 0;
  HOLLOW_NET_MESSAGE(Destroy);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.viewId);
  }
};

struct RemoveRpcs {
  int32_t viewId = 0;
  HOLLOW_NET_MESSAGE(RemoveRpcs);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.viewId);
  }
};

struct SetScene {
  int32_t scene = kNoScene;
  HOLLOW_NET_MESSAGE(SetScene);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.scene);
  }
};

struct Serialize {
  int32_t viewId = 0;
  ValueList values;
  HOLLOW_NET_MESSAGE(Serialize);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.viewId);
    f(s.values);
  }
};

struct Ping {
  uint32_t token = 0;
  uint64_t clientTimeUs = 0;
  HOLLOW_NET_MESSAGE(Ping);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.token);
    f(s.clientTimeUs);
  }
};

/// Sent right after the hello on a connection that a MoveTo opened: the creation that
/// follows was placed already and is not sent on again.
struct MovedHere {
  HOLLOW_NET_MESSAGE(MovedHere);
  template <class S, class F>
  static void Fields(S&, F&) {}
};

/// The master marks the room's match as running (true) or over (false). While it runs,
/// a join is taken only from a player who was in the room when it was marked.
struct SetStarted {
  bool started = false;
  HOLLOW_NET_MESSAGE(SetStarted);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.started);
  }
};

// ---- Service to client -----------------------------------------------------------------

struct Welcome {
  std::string nickname;
  HOLLOW_NET_MESSAGE(Welcome);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.nickname);
  }
};

/// The last message before the service ends a connection.
struct Disconnecting {
  DisconnectCause cause = DisconnectCause::None;
  std::string message;
  HOLLOW_NET_MESSAGE(Disconnecting);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.cause);
    f(s.message);
  }
};

struct JoinedLobby {
  HOLLOW_NET_MESSAGE(JoinedLobby);
  template <class S, class F>
  static void Fields(S&, F&) {}
};

/// Every listed room, plus the rooms that left the list since the previous update.
struct RoomList {
  std::vector<RoomListEntry> rooms;
  HOLLOW_NET_MESSAGE(RoomList);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.rooms);
  }
};

struct Created {
  std::string name;
  HOLLOW_NET_MESSAGE(Created);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.name);
  }
};

struct CreateFailed {
  ErrorCode code = ErrorCode::None;
  std::string message;
  HOLLOW_NET_MESSAGE(CreateFailed);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.code);
    f(s.message);
  }
};

struct Joined {
  int32_t localActor = 0;
  RoomSnapshot room;
  HOLLOW_NET_MESSAGE(Joined);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.localActor);
    f(s.room);
  }
};

struct JoinFailed {
  ErrorCode code = ErrorCode::None;
  std::string message;
  HOLLOW_NET_MESSAGE(JoinFailed);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.code);
    f(s.message);
  }
};

struct Left {
  HOLLOW_NET_MESSAGE(Left);
  template <class S, class F>
  static void Fields(S&, F&) {}
};

struct PlayerEntered {
  PlayerRecord player;
  HOLLOW_NET_MESSAGE(PlayerEntered);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.player);
  }
};

struct PlayerLeft {
  int32_t actor = 0;
  HOLLOW_NET_MESSAGE(PlayerLeft);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.actor);
  }
};

struct MasterSwitched {
  int32_t actor = 0;
  HOLLOW_NET_MESSAGE(MasterSwitched);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.actor);
  }
};

/// The keys an update set, with their new values (none for a removed key).
struct PropertiesChanged {
  int32_t target = kRoomTarget;  ///< kRoomTarget or the actor whose table changed
  int32_t senderActor = 0;
  PropertyTable changed;
  HOLLOW_NET_MESSAGE(PropertiesChanged);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.target);
    f(s.senderActor);
    f(s.changed);
  }
};

struct NicknameChanged {
  int32_t actor = 0;
  std::string nickname;
  HOLLOW_NET_MESSAGE(NicknameChanged);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.actor);
    f(s.nickname);
  }
};

struct RpcEvent {
  Stamp stamp;
  int32_t viewId = 0;
  std::string method;
  ValueList args;
  HOLLOW_NET_MESSAGE(RpcEvent);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.stamp);
    f(s.viewId);
    f(s.method);
    f(s.args);
  }
};

struct SpawnEvent {
  Stamp stamp;
  int32_t owner = 0;  ///< the owning actor; 0 for a room object
  std::string templateName;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  std::vector<int32_t> viewIds;
  HOLLOW_NET_MESSAGE(SpawnEvent);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.stamp);
    f(s.owner);
    f(s.templateName);
    f(s.position);
    f(s.rotation);
    f(s.viewIds);
  }
};

/// The object is named by the first view id of its spawn.
struct DestroyEvent {
  Stamp stamp;
  int32_t viewId = 0;
  HOLLOW_NET_MESSAGE(DestroyEvent);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.stamp);
    f(s.viewId);
  }
};

struct SceneChanged {
  Stamp stamp;
  int32_t scene = kNoScene;
  HOLLOW_NET_MESSAGE(SceneChanged);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.stamp);
    f(s.scene);
  }
};

struct SerializeEvent {
  int32_t senderActor = 0;
  int32_t viewId = 0;
  ValueList values;
  HOLLOW_NET_MESSAGE(SerializeEvent);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.senderActor);
    f(s.viewId);
    f(s.values);
  }
};

struct Pong {
  uint32_t token = 0;
  uint64_t clientTimeUs = 0;
  HOLLOW_NET_MESSAGE(Pong);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.token);
    f(s.clientTimeUs);
  }
};

/// An operation the service did not carry out.
struct Refused {
  MessageKind op = MessageKind::Hello;
  ErrorCode code = ErrorCode::None;
  std::string message;
  HOLLOW_NET_MESSAGE(Refused);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.op);
    f(s.code);
    f(s.message);
  }
};

/// The answer to a creation or a join that another service should carry out: the
/// client connects to `address` and asks there again.
struct MoveTo {
  std::string address;                     ///< "host:port" of the service to ask
  MessageKind op = MessageKind::JoinRoom;  ///< CreateRoom or JoinRoom, the request to repeat
  std::string room;                        ///< the room the request names
  HOLLOW_NET_MESSAGE(MoveTo);
  template <class S, class F>
  static void Fields(S& s, F& f) {
    f(s.address);
    f(s.op);
    f(s.room);
  }
};

#undef HOLLOW_NET_MESSAGE

}  // namespace msg

using Message =
    std::variant<msg::Hello, msg::JoinLobby, msg::CreateRoom, msg::JoinRoom, msg::LeaveRoom,
                 msg::SetNickname, msg::SetProperties, msg::Rpc, msg::Spawn, msg::Destroy,
                 msg::RemoveRpcs, msg::SetScene, msg::Serialize, msg::Ping, msg::MovedHere,
                 msg::SetStarted, msg::Welcome, msg::Disconnecting, msg::JoinedLobby, msg::RoomList,
                 msg::Created, msg::CreateFailed, msg::Joined, msg::JoinFailed, msg::Left,
                 msg::PlayerEntered, msg::PlayerLeft, msg::MasterSwitched, msg::PropertiesChanged,
                 msg::NicknameChanged, msg::RpcEvent, msg::SpawnEvent, msg::DestroyEvent,
                 msg::SceneChanged, msg::SerializeEvent, msg::Pong, msg::Refused, msg::MoveTo>;

MessageKind KindOf(const Message& message);

// ---- Encoding and decoding -------------------------------------------------------------

/// Writes the frame of `message` into `out` (replacing its contents). False, with `error`
/// naming the problem and `out` empty, when a value cannot travel: an object or component
/// reference, text that is not UTF-8, lists nested past kMaxValueDepth.
template <WireRecord M>
bool Encode(const M& message, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  WireWriter w(out);
  w(kProtocolVersion);
  w(M::kKind);
  M::Fields(message, w);
  if (w.ok()) return true;
  error = std::string(KindName(M::kKind)) + ": " + w.error();
  out.clear();
  return false;
}
bool Encode(const Message& message, std::vector<uint8_t>& out, std::string& error);

struct Decoded {
  Message message;
  DecodeError error = DecodeError::None;
  std::string detail;  ///< what failed and where, for logs
  bool ok() const { return error == DecodeError::None; }
};

/// Reads one frame; never reads past `bytes`, never allocates more than the bytes can
/// hold, and turns anything malformed into an error.
Decoded Decode(std::span<const uint8_t> bytes);

// ---- Relaying in place ------------------------------------------------------------------
// A remote call or a stream update is relayed as the sender wrote it: its frame is checked
// field by field as Decode checks it, and the event frame repeats its bytes after the
// service's own header, so no value is built or written again.

/// What the service reads of a relayed frame. Views into the frame, valid while it is.
struct RelayedFrame {
  MessageKind kind = MessageKind::Rpc;  ///< Rpc or Serialize
  int32_t viewId = 0;
  std::string_view method;            ///< Rpc only
  RpcTarget target = RpcTarget::All;  ///< Rpc only
  /// The fields the event repeats: from the view id to the last argument or value.
  std::span<const uint8_t> body;
};

/// True for the kinds ReadRelayed takes: a frame whose first two bytes are our
/// version and one of these goes there instead of to Decode.
inline bool IsRelayedKind(uint8_t kind) {
  return kind == static_cast<uint8_t>(MessageKind::Rpc) ||
         kind == static_cast<uint8_t>(MessageKind::Serialize);
}

/// Checks a frame of a relayed kind exactly as Decode would (the same error and detail
/// for the same bytes) and fills `out`; `error` stays None when it reads.
void ReadRelayed(std::span<const uint8_t> bytes, RelayedFrame& out, DecodeError& error,
                 std::string& detail);

/// The frame Encode writes for msg::RpcEvent{stamp, the call's view id, method, args}.
void WriteRpcEvent(const Stamp& stamp, const RelayedFrame& call, std::vector<uint8_t>& out);
/// The frame Encode writes for msg::SerializeEvent{senderActor, the update's view id, values}.
void WriteSerializeEvent(int32_t senderActor, const RelayedFrame& update,
                         std::vector<uint8_t>& out);

/// The size the frame of `table` would take as one field, to hold tables to a byte limit.
size_t EncodedSize(const PropertyTable& table);

}  // namespace hollow::net

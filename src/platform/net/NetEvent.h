#pragma once
// What a RoomConnection reports to the game thread, one event per thing that happened,
// in the order it happened.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/Value.h"
#include "platform/net/Protocol.h"

namespace hollow::net {

/// Reached the service's lobby level: after connecting, and again after leaving a room.
struct ConnectedEvent {};
/// Connecting ended without reaching the lobby level.
struct ConnectionFailedEvent {
  DisconnectCause cause = DisconnectCause::None;
  std::string message;
};
/// A connection that had reached the lobby level ended.
struct DisconnectedEvent {
  DisconnectCause cause = DisconnectCause::None;
  std::string message;
};
struct JoinedLobbyEvent {};
/// Every listed room, plus rooms flagged `removed` that left the list since the last one.
struct RoomListEvent {
  std::vector<RoomListEntry> rooms;
};
struct CreatedEvent {
  std::string room;
};
struct CreateFailedEvent {
  ErrorCode code = ErrorCode::None;
  std::string message;
};
/// The local copies of the room and its players are filled by now.
struct JoinedEvent {
  std::string room;
  int32_t localActor = 0;
};
struct JoinFailedEvent {
  ErrorCode code = ErrorCode::None;
  std::string message;
};
/// The service confirmed the leave; a ConnectedEvent follows.
struct LeftRoomEvent {};
struct PlayerEnteredEvent {
  int32_t actor = 0;
};
/// The player is gone from the local list by now; its record is kept here.
struct PlayerLeftEvent {
  PlayerRecord player;
};
struct MasterSwitchedEvent {
  int32_t actor = 0;  ///< the new master client
};
/// `changed` holds the keys of the update with their new values (none: removed).
struct PlayerPropertiesChangedEvent {
  int32_t actor = 0;
  int32_t senderActor = 0;
  PropertyTable changed;
};
struct RoomPropertiesChangedEvent {
  int32_t senderActor = 0;
  PropertyTable changed;
};
struct RpcReceivedEvent {
  Stamp stamp;  ///< set by the service, never by the sender
  int32_t viewId = 0;
  std::string method;
  ValueList args;
};
struct SpawnedEvent {
  Stamp stamp;
  int32_t owner = 0;  ///< 0 for a room object
  std::string templateName;
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  std::vector<int32_t> viewIds;
};
/// `viewId` is the first view id of the object's spawn. A stamp of actor 0 comes from the
/// service: the owner left the room.
struct DestroyedEvent {
  Stamp stamp;
  int32_t viewId = 0;
};
struct SceneChangedEvent {
  Stamp stamp;
  int32_t scene = kNoScene;
};
struct SerializationEvent {
  int32_t senderActor = 0;
  int32_t viewId = 0;
  ValueList values;
};
struct PingResultEvent {
  double roundTripMs = 0;
};
/// An operation the service did not carry out (not create or join: those have their own).
struct RefusedEvent {
  MessageKind op = MessageKind::Hello;
  ErrorCode code = ErrorCode::None;
  std::string message;
};

using NetEvent =
    std::variant<ConnectedEvent, ConnectionFailedEvent, DisconnectedEvent, JoinedLobbyEvent,
                 RoomListEvent, CreatedEvent, CreateFailedEvent, JoinedEvent, JoinFailedEvent,
                 LeftRoomEvent, PlayerEnteredEvent, PlayerLeftEvent, MasterSwitchedEvent,
                 PlayerPropertiesChangedEvent, RoomPropertiesChangedEvent, RpcReceivedEvent,
                 SpawnedEvent, DestroyedEvent, SceneChangedEvent, SerializationEvent,
                 PingResultEvent, RefusedEvent>;

}  // namespace hollow::net

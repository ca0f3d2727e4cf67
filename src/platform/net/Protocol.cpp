/*
 * Turns messages into frames and frames back into messages, and names the protocol's enumerators
 * for logs and errors. Encode and KindOf dispatch on the type a Message holds; Decode goes the
 * other way, from the kind byte to the one message struct that carries that kind, and hands back
 * either a whole message or an error. Remote calls and stream updates have a shorter path:
 * ReadRelayed checks such a frame and marks the span to repeat, then WriteRpcEvent or
 * WriteSerializeEvent copies that span behind a new header. That path relies on the event structs
 * listing their fields in the same order as the client structs.
 */
#include "platform/net/Protocol.h"

#include <utility>

namespace hollow::net {

// Kinds form two runs, 1 to 16 from clients and 64 to 85 from the service, so 0, 17 to 63 and
// anything above 85 are rejected. A kind added at the end of either run needs the bound here
// moved, or its frames decode as BadTag.
bool IsValidEnum(MessageKind kind) {
  auto v = static_cast<uint8_t>(kind);
  return (v >= static_cast<uint8_t>(MessageKind::Hello) &&
          v <= static_cast<uint8_t>(MessageKind::SetStarted)) ||
         (v >= static_cast<uint8_t>(MessageKind::Welcome) &&
          v <= static_cast<uint8_t>(MessageKind::MoveTo));
}

// The template Encode puts this name in front of its error text, as in "remote call: ...".
const char* KindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Hello:
      return "hello";
    case MessageKind::JoinLobby:
      return "join lobby";
    case MessageKind::CreateRoom:
      return "create room";
    case MessageKind::JoinRoom:
      return "join room";
    case MessageKind::LeaveRoom:
      return "leave room";
    case MessageKind::SetNickname:
      return "set nickname";
    case MessageKind::SetProperties:
      return "set properties";
    case MessageKind::Rpc:
      return "remote call";
    case MessageKind::Spawn:
      return "spawn";
    case MessageKind::Destroy:
      return "destroy";
    case MessageKind::RemoveRpcs:
      return "remove buffered calls";
    case MessageKind::SetScene:
      return "set scene";
    case MessageKind::Serialize:
      return "serialize";
    case MessageKind::Ping:
      return "ping";
    case MessageKind::Welcome:
      return "welcome";
    case MessageKind::Disconnecting:
      return "disconnecting";
    case MessageKind::JoinedLobby:
      return "joined lobby";
    case MessageKind::RoomList:
      return "room list";
    case MessageKind::Created:
      return "created";
    case MessageKind::CreateFailed:
      return "create failed";
    case MessageKind::Joined:
      return "joined";
    case MessageKind::JoinFailed:
      return "join failed";
    case MessageKind::Left:
      return "left";
    case MessageKind::PlayerEntered:
      return "player entered";
    case MessageKind::PlayerLeft:
      return "player left";
    case MessageKind::MasterSwitched:
      return "master switched";
    case MessageKind::PropertiesChanged:
      return "properties changed";
    case MessageKind::NicknameChanged:
      return "nickname changed";
    case MessageKind::RpcEvent:
      return "remote call event";
    case MessageKind::SpawnEvent:
      return "spawn event";
    case MessageKind::DestroyEvent:
      return "destroy event";
    case MessageKind::SceneChanged:
      return "scene changed";
    case MessageKind::SerializeEvent:
      return "serialize event";
    case MessageKind::Pong:
      return "pong";
    case MessageKind::Refused:
      return "refused";
    case MessageKind::MovedHere:
      return "moved here";
    case MessageKind::MoveTo:
      return "move to";
    case MessageKind::SetStarted:
      return "set started";
  }
  // Reached only by a value cast from a number that no enumerator has.
  return "unknown";
}

// The 1 is AllBuffered, written as a number, so a third target would need it raised.
bool IsValidEnum(RpcTarget target) {
  return static_cast<uint8_t>(target) <= 1;
}

// The codes run without gaps from None, so the last one is the only bound to check; a code added
// after MoveFailed must replace it here.
bool IsValidEnum(ErrorCode code) {
  return static_cast<uint8_t>(code) <= static_cast<uint8_t>(ErrorCode::MoveFailed);
}

const char* ErrorCodeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::None:
      return "None";
    case ErrorCode::NotReady:
      return "NotReady";
    case ErrorCode::InvalidArgument:
      return "InvalidArgument";
    case ErrorCode::RoomNameTaken:
      return "RoomNameTaken";
    case ErrorCode::TooManyRooms:
      return "TooManyRooms";
    case ErrorCode::RoomMissing:
      return "RoomMissing";
    case ErrorCode::RoomFull:
      return "RoomFull";
    case ErrorCode::RoomClosed:
      return "RoomClosed";
    case ErrorCode::WrongPassword:
      return "WrongPassword";
    case ErrorCode::AlreadyInRoom:
      return "AlreadyInRoom";
    case ErrorCode::NotInRoom:
      return "NotInRoom";
    case ErrorCode::NotMaster:
      return "NotMaster";
    case ErrorCode::NotOwner:
      return "NotOwner";
    case ErrorCode::ViewIdInvalid:
      return "ViewIdInvalid";
    case ErrorCode::ViewIdInUse:
      return "ViewIdInUse";
    case ErrorCode::NoSuchObject:
      return "NoSuchObject";
    case ErrorCode::NoSuchPlayer:
      return "NoSuchPlayer";
    case ErrorCode::PropertiesTooLarge:
      return "PropertiesTooLarge";
    case ErrorCode::EventCacheFull:
      return "EventCacheFull";
    case ErrorCode::MoveFailed:
      return "MoveFailed";
  }
  return "Unknown";
}

// Works like the ErrorCode check: Replaced has to stay the last cause, or the bound has to follow.
bool IsValidEnum(DisconnectCause cause) {
  return static_cast<uint8_t>(cause) <= static_cast<uint8_t>(DisconnectCause::Replaced);
}

const char* CauseName(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None:
      return "None";
    case DisconnectCause::ClientRequest:
      return "ClientRequest";
    case DisconnectCause::ServerShutdown:
      return "ServerShutdown";
    case DisconnectCause::GameVersionMismatch:
      return "GameVersionMismatch";
    case DisconnectCause::ProtocolVersionMismatch:
      return "ProtocolVersionMismatch";
    case DisconnectCause::ServerFull:
      return "ServerFull";
    case DisconnectCause::BadHello:
      return "BadHello";
    case DisconnectCause::MalformedMessages:
      return "MalformedMessages";
    case DisconnectCause::MessageFlood:
      return "MessageFlood";
    case DisconnectCause::HelloTimeout:
      return "HelloTimeout";
    case DisconnectCause::ConnectionLost:
      return "ConnectionLost";
    case DisconnectCause::CouldNotConnect:
      return "CouldNotConnect";
    case DisconnectCause::Replaced:
      return "Replaced";
  }
  return "Unknown";
}

// Each message struct carries its kind as a constant, so the variant's order need not match the
// numbers on the wire.
MessageKind KindOf(const Message& message) {
  return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::kKind; }, message);
}

bool Encode(const Message& message, std::vector<uint8_t>& out, std::string& error) {
  // Here m is a concrete message struct, so the call picks the header's template and not this
  // overload again.
  return std::visit([&](const auto& m) { return Encode(m, out, error); }, message);
}

namespace {

template <size_t I>
bool DecodeAlternative(MessageKind kind, WireReader& r, Message& out) {
  using M = std::variant_alternative_t<I, Message>;
  // False means only that the kind belongs to another alternative. A match returns true even when
  // a field failed to read; that failure stays in the reader, where Decode looks for it.
  if (M::kKind != kind) return false;
  M m;
  M::Fields(m, r);
  out = std::move(m);
  return true;
}

template <size_t... I>
bool DecodeKind(MessageKind kind, WireReader& r, Message& out, std::index_sequence<I...>) {
  // The fold stops at the first alternative that matches, so just one struct reads from the
  // reader. For Rpc, indices 0 to 6 decline and index 7 reads the fields.
  return (DecodeAlternative<I>(kind, r, out) || ...);
}

}  // namespace

Decoded Decode(std::span<const uint8_t> bytes) {
  Decoded d;
  WireReader r(bytes);
  uint8_t version = 0;
  r(version);
  // Checked before the kind, since another version may number its kinds or lay out its fields
  // differently. A frame starting with 1 ends here with "protocol version 1, expected 2".
  if (r.ok() && version != kProtocolVersion) {
    d.error = DecodeError::VersionMismatch;
    d.detail = "protocol version " + std::to_string(version) + ", expected " +
               std::to_string(kProtocolVersion);
    return d;
  }
  uint8_t rawKind = 0;
  r(rawKind);
  if (r.ok()) {
    auto kind = static_cast<MessageKind>(rawKind);
    // The trailing 1 given to Fail is the offset of the kind byte, which follows the version byte.
    if (!IsValidEnum(kind) ||
        !DecodeKind(kind, r, d.message, std::make_index_sequence<std::variant_size_v<Message>>()))
      r.Fail(DecodeError::BadTag, "unknown message kind " + std::to_string(rawKind), 1);
  }
  // One frame is one message, so leftover bytes are an error even when every field read well.
  if (r.ok() && r.remaining() != 0)
    r.Fail(DecodeError::TrailingBytes, std::to_string(r.remaining()) + " bytes after the message",
           r.offset());
  if (!r.ok()) {
    d.error = r.error();
    d.detail = r.detail();
    // Drops a half-filled message. The default is an empty Hello, so callers have to test ok()
    // before looking at the kind.
    d.message = Message{};
  }
  return d;
}

namespace {

/// The fields of a relayed frame in wire order, read in place.
struct RpcInPlace {
  // A reference, so the fields land directly in the caller's frame; args is needed only to step
  // over and check the list.
  RelayedFrame& f;
  ListBytes args;
  static constexpr bool kRecord = true;
  template <class S, class F>
  static void Fields(S& s, F& r) {
    // Must keep the order of msg::Rpc::Fields, with the target last: ReadRelayed cuts it off the
    // end of the body.
    r(s.f.viewId);
    r(s.f.method);
    r(s.args);
    r(s.f.target);
  }
};

struct SerializeInPlace {
  RelayedFrame& f;
  ListBytes values;
  static constexpr bool kRecord = true;
  template <class S, class F>
  static void Fields(S& s, F& r) {
    // Must keep the order of msg::Serialize::Fields. The method and target of the frame are not
    // touched for this kind.
    r(s.f.viewId);
    r(s.values);
  }
};

void WriteHeader(MessageKind kind, std::vector<uint8_t>& out, size_t bodySize) {
  out.clear();
  // Only a capacity hint: a body of 100 bytes reserves 107, and the vector still grows if more is
  // needed.
  out.reserve(2 + 5 + bodySize);
  WireWriter w(out);
  w(kProtocolVersion);
  w(kind);
}

}  // namespace

void ReadRelayed(std::span<const uint8_t> bytes, RelayedFrame& out, DecodeError& error,
                 std::string& detail) {
  // The header as Decode reads it; the caller has seen that it is ours.
  WireReader r(bytes);
  uint8_t version = 0, rawKind = 0;
  r(version);
  r(rawKind);
  out.kind = static_cast<MessageKind>(rawKind);
  // The body starts after the two header bytes, at offset 2, because the service writes a header
  // of its own.
  size_t bodyStart = r.offset();
  size_t bodyEnd = bodyStart;
  if (out.kind == MessageKind::Rpc) {
    RpcInPlace m{out, {}};
    r(m);
    // The target stays behind: it is the service's to act on.
    bodyEnd = r.offset() - 1;
  } else if (out.kind == MessageKind::Serialize) {
    SerializeInPlace m{out, {}};
    r(m);
    bodyEnd = r.offset();
  } else {
    r.Fail(DecodeError::BadTag, "unknown message kind " + std::to_string(rawKind), 1);
  }
  if (r.ok() && r.remaining() != 0)
    r.Fail(DecodeError::TrailingBytes, std::to_string(r.remaining()) + " bytes after the message",
           r.offset());
  // Set on success too, to None, whereas detail is written only on failure and otherwise keeps its
  // old text.
  error = r.error();
  if (!r.ok()) {
    detail = r.detail();
    // Clears the views along with the rest. The kind then reads Rpc, its default, so only error
    // tells a failed frame apart.
    out = RelayedFrame{};
    return;
  }
  // For a 30-byte Rpc frame this is offset 2 up to 29, 27 bytes without the target; for a
  // Serialize frame of that size it is all 28 after the header.
  out.body = bytes.subspan(bodyStart, bodyEnd - bodyStart);
}

// The stamp is the first field of msg::RpcEvent, and the view id, method and arguments follow as
// in the call, so the copied body completes the frame. The body must not view `out`, which is
// cleared before the copy.
void WriteRpcEvent(const Stamp& stamp, const RelayedFrame& call, std::vector<uint8_t>& out) {
  WriteHeader(MessageKind::RpcEvent, out, call.body.size());
  WireWriter w(out);
  w(stamp);
  out.insert(out.end(), call.body.begin(), call.body.end());
}

// Same scheme, with the sender's actor number in place of the stamp; here too the body must lie
// outside `out`.
void WriteSerializeEvent(int32_t senderActor, const RelayedFrame& update,
                         std::vector<uint8_t>& out) {
  WriteHeader(MessageKind::SerializeEvent, out, update.body.size());
  WireWriter w(out);
  w(senderActor);
  out.insert(out.end(), update.body.begin(), update.body.end());
}

// Measures by really encoding into a temporary buffer, so the cost grows with the table. The two
// header bytes of a frame are not counted.
size_t EncodedSize(const PropertyTable& table) {
  std::vector<uint8_t> scratch;
  WireWriter w(scratch);
  w(table);
  return scratch.size();
}

}  // namespace hollow::net

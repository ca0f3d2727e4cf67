/*
 * Checks the binary wire format from both sides: what Encode writes, what Decode accepts and which
 * error it gives for a damaged frame. Most tests draw on shared samples: OneOfEach supplies the
 * messages, EncodeOk turns them into bytes, and the tests decode those bytes whole, cut short or
 * changed. SerializeWith builds the frames by hand that Encode would refuse to write. The relayed
 * tests hold a second reader, ReadRelayed, and its writers to the same results as Decode and
 * Encode, byte for byte and error for error. Nothing is shared between tests, so their order does
 * not matter.
 */
#include "platform/net/Protocol.h"

#include <gtest/gtest.h>

#include <cstring>

namespace hollow::net {
namespace {

// Mixes the value types a property can hold, with a non-ASCII key, non-ASCII text, an empty value
// and a list inside a list. OneOfEach puts this table into several messages, so a value type added
// here is tested in all of them.
PropertyTable SampleTable() {
  return {{"map", Value(int32_t{2})},
          {"password", Value("")},
          {"private", Value(true)},
          {"speed", Value(1.5f)},
          {"spawn", Value(Vec3{1, -2, 3.25f})},
          {"look", Value(Quat{0.5f, 0.5f, -0.5f, 0.5f})},
          {"MUSİC", Value("ığüşöç")},
          {"gone", Value()},
          {"nested", Value(ValueList{Value(int32_t{-7}), Value(ValueList{Value("x")})})}};
}

// INT32_MIN has only its top bit set, and -0.0f differs from 0.0f only in its sign bit. The two
// floats are equal under ==, so a lost sign shows up where the relayed test compares bytes.
ValueList SampleArgs() {
  return {Value(int32_t{INT32_MIN}), Value(-0.0f), Value("Lobiye dönmeye"), Value(false),
          Value(ValueList{})};
}

/// One message of every kind, with fields that are not their defaults.
std::vector<Message> OneOfEach() {
  // The key list names "mode", which SampleTable does not hold. The round trip therefore also
  // shows that such a key is kept as it is, not dropped for want of a property.
  RoomOptions options{4, false, true, SampleTable(), {"map", "password", "mode"}};
  RoomSnapshot snap{"Ayla's Room",
                    4,
                    true,
                    false,
                    SampleTable(),
                    {"map", "mode"},
                    3,
                    2,
                    {PlayerRecord{2, "Ayla", SampleTable()}, PlayerRecord{5, "Bora", {}}}};
  RoomListEntry entry{"r", 3, 4, true, {{"mode", Value(int32_t{1})}}, false, true};
  // A removed entry still carries its other fields, here zero counts and no properties, and they
  // must come back unchanged too.
  RoomListEntry removed{"old", 0, 0, true, {}, true};
  return {
      msg::Hello{"1.0", "Ayla"},
      msg::JoinLobby{},
      msg::CreateRoom{"room", options, {{"isLive", Value(false)}}},
      msg::JoinRoom{"room", "pw", {{"PlayerSkin", Value(int32_t{3})}}},
      msg::LeaveRoom{},
      msg::SetNickname{"Bora"},
      msg::SetProperties{kSelfTarget, SampleTable()},
      msg::Rpc{1001, "SetSkin", SampleArgs(), RpcTarget::AllBuffered},
      msg::Spawn{"Skins/Rogue", Vec3{1, 2, 3}, Quat{0, 1, 0, 0}, {2001, 2002}, true},
      msg::Destroy{2001},
      msg::RemoveRpcs{7},
      msg::SetScene{3},
      msg::Serialize{1001, {Value(Vec3{1, 2, 3}), Value(Quat{1, 0, 0, 0})}},
      msg::Ping{77, 0x0123456789ABCDEFull},
      msg::MovedHere{},
      msg::SetStarted{true},
      msg::Welcome{"Ayla"},
      msg::Disconnecting{DisconnectCause::MalformedMessages, "17 malformed messages"},
      msg::JoinedLobby{},
      msg::RoomList{{entry, removed}},
      msg::Created{"room"},
      msg::CreateFailed{ErrorCode::RoomNameTaken, "exists"},
      msg::Joined{2, snap},
      msg::JoinFailed{ErrorCode::WrongPassword, "wrong"},
      msg::Left{},
      msg::PlayerEntered{PlayerRecord{9, "Cem", SampleTable()}},
      msg::PlayerLeft{9},
      msg::MasterSwitched{5},
      msg::PropertiesChanged{5, 2, SampleTable()},
      msg::NicknameChanged{5, "Deniz"},
      msg::RpcEvent{Stamp{2, true}, 5, "StopCinematic", SampleArgs()},
      msg::SpawnEvent{Stamp{3, false}, 3, "Player", Vec3{4, 5, 6}, Quat{1, 0, 0, 0}, {3001}},
      msg::DestroyEvent{Stamp{}, 3001},
      msg::SceneChanged{Stamp{1, true}, 4},
      msg::SerializeEvent{3, 3001, {Value(1.0f)}},
      msg::Pong{77, 12345},
      msg::Refused{MessageKind::Spawn, ErrorCode::ViewIdInUse, "in use"},
      msg::MoveTo{"127.0.0.1:7778", MessageKind::CreateRoom, "Ayla's Room"},
  };
}

// A failed Encode is reported with its reason but does not stop the test; the caller then gets
// whatever is in the buffer.
std::vector<uint8_t> EncodeOk(const Message& m) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(Encode(m, out, error)) << error;
  return out;
}

TEST(Protocol, EveryKindRoundTrips) {
  auto all = OneOfEach();
  // The sizes match only while OneOfEach has as many messages as the variant has alternatives. A
  // new message type fails here until it gets a sample of its own.
  ASSERT_EQ(all.size(), std::variant_size_v<Message>);
  for (const auto& m : all) {
    SCOPED_TRACE(KindName(KindOf(m)));
    auto bytes = EncodeOk(m);
    // Each frame starts with two header bytes, version then kind. This must be an ASSERT, because
    // the next two checks index those bytes.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], kProtocolVersion);
    EXPECT_EQ(bytes[1], static_cast<uint8_t>(KindOf(m)));
    Decoded d = Decode(bytes);
    ASSERT_TRUE(d.ok()) << d.detail;
    EXPECT_TRUE(d.message == m);
  }
}

TEST(Protocol, IntegersAndFloatsAreLittleEndian) {
  // Two header bytes and a four-byte id make 6. The lowest byte, 0x04, comes first at index 2 and
  // the highest, 0x01, last at index 5.
  auto bytes = EncodeOk(msg::Destroy{0x01020304});
  ASSERT_EQ(bytes.size(), 6u);
  EXPECT_EQ(bytes[2], 0x04);
  EXPECT_EQ(bytes[5], 0x01);
  // As a 32-bit two's complement number -2 is 0xFFFFFFFE, so the bytes from index 2 are FE FF FF
  // FF.
  auto f = EncodeOk(msg::SetScene{-2});
  EXPECT_EQ(f[2], 0xFE);
  EXPECT_EQ(f[5], 0xFF);
}

TEST(Protocol, EveryTruncationIsAnErrorAndTrailingBytesToo) {
  for (const auto& m : OneOfEach()) {
    SCOPED_TRACE(KindName(KindOf(m)));
    auto bytes = EncodeOk(m);
    // Starts at 0, the empty frame, and stops one byte short of the full one. A message whose last
    // field could be left out unnoticed would fail at the longest prefix.
    for (size_t n = 0; n < bytes.size(); ++n) {
      Decoded d = Decode(std::span(bytes.data(), n));
      EXPECT_FALSE(d.ok()) << "a prefix of " << n << " of " << bytes.size() << " bytes decoded";
    }
    // The frame is complete before this byte, so the extra zero can only be reported as left over,
    // not as part of a field.
    bytes.push_back(0);
    EXPECT_EQ(Decode(bytes).error, DecodeError::TrailingBytes);
  }
}

TEST(Protocol, ReferencesAndBadTextAreRefusedWhenEncoding) {
  struct Case {
    const char* name;
    Value value;
    const char* needle;
  };
  // Begins as one list and is wrapped kMaxValueDepth times, which gives kMaxValueDepth + 1 nested
  // lists, one more than Encode allows.
  ValueList deep{Value(int32_t{1})};
  for (int i = 0; i < kMaxValueDepth; ++i) deep = ValueList{Value(std::move(deep))};
  const Case cases[] = {
      {"object reference", Value(ObjectRef()), "reference"},
      {"component reference", Value(Ref<Component>()), "reference"},
      {"reference inside a list", Value(ValueList{Value(1), Value(ObjectRef())}), "reference"},
      {"invalid UTF-8", Value(std::string("\xC3\x28")), "UTF-8"},
      {"lists too deep", Value(deep), "nested"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled beforehand so that the check for an empty buffer means something: a failed Encode
    // must leave neither the old bytes nor a half-written frame.
    std::vector<uint8_t> out{1, 2, 3};
    std::string error;
    EXPECT_FALSE(Encode(msg::Rpc{1, "m", {c.value}, RpcTarget::All}, out, error));
    EXPECT_NE(error.find(c.needle), std::string::npos) << error;
    EXPECT_TRUE(out.empty());
  }
  // The other side of the limit. Starting the loop at 1 wraps once less, so the value is exactly
  // kMaxValueDepth lists deep and must pass both Encode and Decode.
  ValueList ok{Value(int32_t{1})};
  for (int i = 1; i < kMaxValueDepth; ++i) ok = ValueList{Value(std::move(ok))};
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(Encode(msg::Rpc{1, "m", {Value(ok)}, RpcTarget::All}, out, error)) << error;
  EXPECT_TRUE(Decode(out).ok());
}

/// A Serialize frame for view 1 whose values list is `tail` (count and elements).
std::vector<uint8_t> SerializeWith(std::vector<uint8_t> tail) {
  // The header goes in front of the tail: version, kind and view id 1 as four little-endian bytes.
  // What follows is free to break any rule of the values list.
  tail.insert(tail.begin(),
              {kProtocolVersion, static_cast<uint8_t>(MessageKind::Serialize), 1, 0, 0, 0});
  return tail;
}

TEST(Protocol, MalformedFramesDecodeToTheirError) {
  std::vector<uint8_t> tooDeep;
  tooDeep.push_back(1);  // the values list holds one value
  // The <= makes kMaxValueDepth + 1 lists, one too many, each holding one element. The innermost
  // element is valid, so depth is the only thing wrong with the frame.
  for (int i = 0; i <= kMaxValueDepth; ++i) {
    tooDeep.push_back(static_cast<uint8_t>(ValueTag::List));
    tooDeep.push_back(1);
  }
  tooDeep.push_back(static_cast<uint8_t>(ValueTag::None));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    DecodeError error;
  };
  // Counts are written seven bits a byte, low bits first, with the top bit meaning that more
  // follows. So FF FF FF FF 0F reads as 4294967295 and FF FF 7F as 2097151. A count or string
  // length larger than the remaining bytes could supply is BadCount, not Truncated, as with the
  // string that claims 50 bytes and has one.
  const Case cases[] = {
      {"empty", {}, DecodeError::Truncated},
      {"other protocol version", {99, 1}, DecodeError::VersionMismatch},
      {"unknown kind", {kProtocolVersion, 200}, DecodeError::BadTag},
      {"unknown kind in the gap", {kProtocolVersion, 40}, DecodeError::BadTag},
      {"unknown value tag", SerializeWith({1, 99}), DecodeError::BadTag},
      {"bool of 2", SerializeWith({1, static_cast<uint8_t>(ValueTag::Bool), 2}),
       DecodeError::BadTag},
      {"huge list count", SerializeWith({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), DecodeError::BadCount},
      {"count longer than 5 bytes", SerializeWith({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}),
       DecodeError::BadCount},
      {"string longer than the bytes",
       SerializeWith({1, static_cast<uint8_t>(ValueTag::String), 50, 'a'}), DecodeError::BadCount},
      {"string not UTF-8",
       SerializeWith({1, static_cast<uint8_t>(ValueTag::String), 2, 0xC0, 0x80}),
       DecodeError::BadString},
      {"surrogate in UTF-8",
       SerializeWith({1, static_cast<uint8_t>(ValueTag::String), 3, 0xED, 0xA0, 0x80}),
       DecodeError::BadString},
      {"lists too deep", SerializeWith(tooDeep), DecodeError::TooDeep},
      {"float cut short", SerializeWith({1, static_cast<uint8_t>(ValueTag::Float), 0, 0}),
       DecodeError::Truncated},
      {"bad enum",
       {kProtocolVersion, static_cast<uint8_t>(MessageKind::Rpc), 1, 0, 0, 0, 1, 'm', 0, 7},
       DecodeError::BadTag},
      {"duplicate key",
       {kProtocolVersion, static_cast<uint8_t>(MessageKind::SetProperties), 0, 0, 0, 0, 2, 1, 'k',
        0, 1, 'k', 0},
       DecodeError::DuplicateKey},
      {"huge record count",
       {kProtocolVersion, static_cast<uint8_t>(MessageKind::RoomList), 0xFF, 0xFF, 0x7F},
       DecodeError::BadCount},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Decoded d = Decode(c.bytes);
    EXPECT_EQ(d.error, c.error) << DecodeErrorName(d.error) << ": " << d.detail;
    // An error must also come with a text for the log, whatever its code.
    EXPECT_FALSE(d.detail.empty());
  }
}

/// Calls and stream updates as clients send them, with the arguments and values that
/// exercise every kind of field.
std::vector<Message> RelayedSamples() {
  ValueList deep{Value(int32_t{1})};
  // Starts at 1, so a Value made from this list is kMaxValueDepth lists deep, the deepest that
  // Encode accepts. EncodeOk would report a failure for anything deeper.
  for (int i = 1; i < kMaxValueDepth; ++i) deep = ValueList{Value(std::move(deep))};
  return {
      msg::Rpc{1001, "SetSkin", SampleArgs(), RpcTarget::AllBuffered},
      msg::Rpc{-5, "", {}, RpcTarget::All},
      msg::Rpc{7, "GetMessage", {Value(std::string(300, 'x')), Value(deep)}, RpcTarget::All},
      msg::Rpc{8,
               "Lobiye dönmeye",
               {Value(Vec3{1, 2, 3}), Value(Quat{0, 1, 0, 0})},
               RpcTarget::AllBuffered},
      msg::Serialize{1001, {Value(Vec3{1, 2, 3}), Value(Quat{1, 0, 0, 0})}},
      msg::Serialize{3, {}},
      msg::Serialize{4, {Value(), Value(true), Value(2.5f), Value("ığüşöç"), Value(deep)}},
  };
}

TEST(Protocol, RelayedFramesBecomeTheEventsEncodeWrites) {
  // One plain stamp and one with the highest actor number and the flag set, so a writer that
  // narrows the actor or drops the flag is caught.
  const Stamp stamps[] = {Stamp{1, false}, Stamp{kMaxActor, true}};
  for (const auto& m : RelayedSamples()) {
    SCOPED_TRACE(KindName(KindOf(m)));
    auto bytes = EncodeOk(m);
    RelayedFrame f;
    DecodeError error = DecodeError::None;
    std::string detail;
    ReadRelayed(bytes, f, error, detail);
    ASSERT_EQ(error, DecodeError::None) << detail;
    EXPECT_EQ(f.kind, KindOf(m));
    // Used again for the second stamp without being cleared. The writers must therefore replace
    // what the buffer holds; appending would make the second comparison fail.
    std::vector<uint8_t> event;
    if (const auto* call = std::get_if<msg::Rpc>(&m)) {
      EXPECT_EQ(f.viewId, call->viewId);
      EXPECT_EQ(f.method, call->method);
      EXPECT_EQ(f.target, call->target);
      for (const Stamp& stamp : stamps) {
        WriteRpcEvent(stamp, f, event);
        EXPECT_EQ(event, EncodeOk(msg::RpcEvent{stamp, call->viewId, call->method, call->args}));
      }
    } else {
      const auto& update = std::get<msg::Serialize>(m);
      EXPECT_EQ(f.viewId, update.viewId);
      WriteSerializeEvent(42, f, event);
      EXPECT_EQ(event, EncodeOk(msg::SerializeEvent{42, update.viewId, update.values}));
    }
  }
}

TEST(Protocol, RelayedReadingRefusesExactlyWhatDecodeRefuses) {
  // Every prefix and every byte changed to values that hit tags, counts and limits:
  // reading in place must agree with Decode on each, error and detail alike.
  std::vector<std::vector<uint8_t>> frames;
  for (const auto& m : RelayedSamples()) frames.push_back(EncodeOk(m));
  frames.push_back(SerializeWith({1, static_cast<uint8_t>(ValueTag::String), 2, 0xC0, 0x80}));
  frames.push_back(SerializeWith({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}));
  // Each byte after the header is set to these 17 values in turn: small ones that can be tags,
  // flags, lengths or enum values, then ones around the seven-bit edge of a count and bytes that
  // break UTF-8.
  const uint8_t probes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0F, 0x10, 0x7F, 0x80, 0xC0, 0xED, 0xFF};
  int compared = 0, refused = 0;
  auto compare = [&](const std::vector<uint8_t>& bytes) {
    // ReadRelayed is compared only on frames of its own kinds with the right version. The loops
    // below leave the two header bytes alone, so this is a guard and not a filter that hides
    // cases.
    if (bytes.size() < 2 || bytes[0] != kProtocolVersion || !IsRelayedKind(bytes[1])) return;
    Decoded d = Decode(bytes);
    RelayedFrame f;
    DecodeError error = DecodeError::None;
    std::string detail;
    ReadRelayed(bytes, f, error, detail);
    // Counted before the assertion, which on failure leaves only this lambda; the loops go on to
    // the next frame.
    ++compared;
    if (!d.ok()) ++refused;
    ASSERT_EQ(error, d.error) << "decode: " << d.detail << "; in place: " << detail;
    if (!d.ok()) {
      EXPECT_EQ(detail, d.detail);
    }
  };
  for (const auto& frame : frames) {
    // Begins at 2 to keep the header and includes the full size, so the undamaged frame is
    // compared as well.
    for (size_t n = 2; n <= frame.size(); ++n)
      compare(std::vector<uint8_t>(frame.begin(), frame.begin() + static_cast<long>(n)));
    for (size_t i = 2; i < frame.size(); ++i)
      for (uint8_t v : probes) {
        auto changed = frame;
        changed[i] = v;
        compare(changed);
      }
    auto longer = frame;
    longer.push_back(0);
    compare(longer);
  }
  // The corpus reaches both outcomes, so the agreement means something.
  EXPECT_GT(refused, 100);
  // Accepted frames are those compared but not refused. Without both lower bounds, a reader that
  // refuses everything could agree with Decode for the wrong reason.
  EXPECT_GT(compared - refused, 100);
}

TEST(Protocol, ServiceAndClientKindsAreTold) {
  for (const auto& m : OneOfEach()) {
    MessageKind k = KindOf(m);
    // Relies on the numbering of MessageKind: the kinds a client sends come first and SetStarted
    // is the last of them. A new client kind placed after it would need this bound moved.
    bool fromClient = static_cast<uint8_t>(k) <= static_cast<uint8_t>(MessageKind::SetStarted);
    EXPECT_EQ(IsClientKind(k), fromClient) << KindName(k);
    // Only the two stream updates may go unreliably; any other kind on that channel fails here.
    EXPECT_EQ(ChannelFor(k) == Channel::Unreliable,
              k == MessageKind::Serialize || k == MessageKind::SerializeEvent)
        << KindName(k);
  }
}

}  // namespace
}  // namespace hollow::net

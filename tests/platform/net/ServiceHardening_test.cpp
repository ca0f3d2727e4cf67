// What a hostile or broken client can send, and what it must not achieve.

#include <gtest/gtest.h>

#include <functional>

#include "NetTestSupport.h"
#include "platform/net/RoomService.h"

namespace hollow::net {
namespace {

using test::Cluster;
using test::Methods;
using test::RawClient;

ServiceConfig StrictConfig() {
  ServiceConfig c = test::TestConfig();
  c.limits.messagesPerSecond = 50;
  c.limits.malformedLimit = 6;
  c.limits.floodLimit = 200;
  c.limits.maxMessageBytes = 2048;
  return c;
}

std::vector<uint8_t> Frame(const Message& m) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(Encode(m, out, error)) << error;
  return out;
}

/// A room "r" with two well-behaved players and one raw client (actor 3, peer 3).
class HostileRoom : public ::testing::Test {
 protected:
  explicit HostileRoom(ServiceConfig config = StrictConfig())
      : c(std::move(config)),
        a(c.Creator("Ayla", "r")),
        b(c.Joiner("Bora", "r")),
        raw(c.RawJoiner("Raw", "r")) {
    c.ClearEvents();
  }

  /// The two players still meet: a call and a property update go through.
  void ExpectRoomIntact(size_t players) {
    c.ClearEvents();
    a.Rpc(5, "Check", {Value(int32_t{1})}, RpcTarget::All);
    b.SetLocalPlayerProperties({{"isReady", Value(true)}});
    c.Settle();
    EXPECT_EQ(Methods(c.Events<RpcReceivedEvent>(b)), (std::vector<std::string>{"Check"}));
    ASSERT_EQ(c.Events<PlayerPropertiesChangedEvent>(a).size(), 1u);
    EXPECT_EQ(a.players().size(), players);
    EXPECT_EQ(b.players().size(), players);
  }

  Cluster c;
  RoomConnection& a;
  RoomConnection& b;
  RawClient& raw;
  static constexpr PeerId kRawPeer = 3;
};

std::vector<uint8_t> Truncated() {
  auto f = Frame(msg::Rpc{5, "Interact", {Value(int32_t{1})}, RpcTarget::AllBuffered});
  return std::vector<uint8_t>(f.begin(), f.end() - 3);
}

std::vector<uint8_t> BadTag() {
  auto f = Frame(msg::Serialize{5, {Value(int32_t{1})}});
  f[f.size() - 5] = 99;  // the value's tag
  return f;
}

std::vector<uint8_t> HugeCount() {
  // A remote call whose argument count claims 268 million values.
  std::vector<uint8_t> f{kProtocolVersion,
                         static_cast<uint8_t>(MessageKind::Rpc),
                         5,
                         0,
                         0,
                         0,
                         1,
                         'm',
                         0xFF,
                         0xFF,
                         0xFF,
                         0x7F,
                         0};
  return f;
}

std::vector<uint8_t> TooDeep() {
  std::vector<uint8_t> f{
      kProtocolVersion, static_cast<uint8_t>(MessageKind::Serialize), 5, 0, 0, 0, 1};
  for (int i = 0; i < 200; ++i) {
    f.push_back(static_cast<uint8_t>(ValueTag::List));
    f.push_back(1);
  }
  f.push_back(0);
  return f;
}

std::vector<uint8_t> Oversized() {
  return Frame(msg::Rpc{5, "GetMessage", {Value(std::string(3000, 'x'))}, RpcTarget::AllBuffered});
}

std::vector<uint8_t> ForgedStamp() {
  return Frame(msg::RpcEvent{Stamp{1, true}, 5, "LoseGameRPC", {}});
}

TEST_F(HostileRoom, BadMessagesAreDroppedAndCountedAndNothingElseIsDisturbed) {
  struct Case {
    const char* name;
    std::function<void(RawClient&)> send;
    int malformed;
    int oversized;
    int rateLimited;
    size_t pongs = 0;
  };
  auto once = [](std::vector<uint8_t> (*make)()) {
    return [make](RawClient& r) { r.Send(make()); };
  };
  const Case cases[] = {
      {"truncated", once(Truncated), 1, 0, 0},
      {"bad type tag", once(BadTag), 1, 0, 0},
      {"huge count", once(HugeCount), 1, 0, 0},
      {"too deep", once(TooDeep), 1, 0, 0},
      {"oversized", once(Oversized), 0, 1, 0},
      {"a service message with a forged stamp", once(ForgedStamp), 1, 0, 0},
      {"rate exceeded",
       [](RawClient& r) {
         for (int i = 0; i < 80; ++i) r.Send(msg::Ping{static_cast<uint32_t>(i), 0});
       },
       0, 0, 30, 50},
  };
  PeerStats before;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Let the rate limit refill between cases.
    c.hub.Advance(2);
    c.Settle();
    c.ClearEvents();
    k.send(raw);
    c.Settle();
    const PeerStats* s = c.service().stats(kRawPeer);
    ASSERT_NE(s, nullptr) << "the sender was disconnected";
    EXPECT_EQ(s->malformed - before.malformed, k.malformed);
    EXPECT_EQ(s->oversized - before.oversized, k.oversized);
    EXPECT_EQ(s->rateLimited - before.rateLimited, k.rateLimited);
    before = *s;
    EXPECT_EQ(raw.Got<msg::Pong>().size(), k.pongs);
    EXPECT_TRUE(c.Events<RpcReceivedEvent>(a).empty());
    EXPECT_TRUE(c.Events<RpcReceivedEvent>(b).empty());
    EXPECT_TRUE(c.Events<SerializationEvent>(a).empty());
    EXPECT_FALSE(raw.disconnected);
    ExpectRoomIntact(3);
  }
  EXPECT_EQ(c.service().eventCacheLength("r"), 0);
}

TEST_F(HostileRoom, RepeatedMalformedInputDisconnectsThePeerWithACause) {
  for (int i = 0; i < 7; ++i) raw.Send(Truncated());
  c.Settle();
  auto bye = raw.Got<msg::Disconnecting>();
  ASSERT_EQ(bye.size(), 1u);
  EXPECT_EQ(bye[0].cause, DisconnectCause::MalformedMessages);
  EXPECT_NE(bye[0].message.find("truncated"), std::string::npos) << bye[0].message;
  EXPECT_TRUE(raw.disconnected);
  EXPECT_EQ(c.service().stats(kRawPeer), nullptr);
  ASSERT_EQ(c.Events<PlayerLeftEvent>(a).size(), 1u);
  EXPECT_EQ(c.Events<PlayerLeftEvent>(a)[0].player.actor, 3);
  EXPECT_TRUE(c.log.Contains("MalformedMessages"));
  ExpectRoomIntact(2);
}

TEST_F(HostileRoom, AFloodDisconnectsThePeerButBurstsWithPausesDoNot) {
  for (int burst = 0; burst < 10; ++burst) {
    c.hub.Advance(2);
    c.Settle();
    for (int i = 0; i < 80; ++i) raw.Send(msg::Ping{static_cast<uint32_t>(i), 0});
    c.Settle();
  }
  ASSERT_NE(c.service().stats(kRawPeer), nullptr);
  EXPECT_EQ(c.service().stats(kRawPeer)->rateLimited, 300);
  EXPECT_FALSE(raw.disconnected);

  for (int i = 0; i < 300; ++i) raw.Send(msg::Ping{static_cast<uint32_t>(i), 0});
  c.Settle();
  auto bye = raw.Got<msg::Disconnecting>();
  ASSERT_EQ(bye.size(), 1u);
  EXPECT_EQ(bye[0].cause, DisconnectCause::MessageFlood);
  EXPECT_TRUE(raw.disconnected);
  ExpectRoomIntact(2);
}

TEST_F(HostileRoom, StampsComeFromTheServiceNotTheSender) {
  raw.Send(ForgedStamp());
  raw.Send(msg::Rpc{5, "LoseGameRPC", {}, RpcTarget::AllBuffered});
  raw.Send(msg::SetScene{1});
  raw.Send(msg::Spawn{"Enemy", Vec3{}, Quat{1, 0, 0, 0}, {501}, true});
  c.Settle();
  auto calls = c.Events<RpcReceivedEvent>(a);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].stamp, (Stamp{3, false}));
  EXPECT_TRUE(c.Events<SceneChangedEvent>(a).empty());
  EXPECT_TRUE(c.Events<SpawnedEvent>(a).empty());
  auto refused = raw.Got<msg::Refused>();
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].code, ErrorCode::NotMaster);
  EXPECT_EQ(refused[1].code, ErrorCode::NotMaster);
  // The late joiner's replay keeps the same stamp.
  auto& late = c.Joiner("Cem", "r");
  auto replay = c.Events<RpcReceivedEvent>(late);
  ASSERT_EQ(replay.size(), 1u);
  EXPECT_EQ(replay[0].stamp, (Stamp{3, false}));
}

TEST(ServiceHardening, OperationsBeforeHelloAndOtherProtocolsAreRefused) {
  Cluster c(StrictConfig());
  c.Creator("Ayla", "r");
  RawClient& early = c.AddRaw();
  c.Settle();
  early.Send(msg::JoinRoom{"r", "", {}});
  c.Settle();
  EXPECT_TRUE(early.Got<msg::Joined>().empty());
  ASSERT_NE(c.service().stats(2), nullptr);
  EXPECT_EQ(c.service().stats(2)->malformed, 1);

  RawClient& other = c.AddRaw();
  c.Settle();
  std::vector<uint8_t> futureHello = Frame(msg::Hello{"1.0", "x"});
  futureHello[0] = kProtocolVersion + 1;
  other.Send(futureHello);
  c.Settle();
  auto bye = other.Got<msg::Disconnecting>();
  ASSERT_EQ(bye.size(), 1u);
  EXPECT_EQ(bye[0].cause, DisconnectCause::ProtocolVersionMismatch);
  EXPECT_TRUE(other.disconnected);

  // A peer that never says hello is let go.
  c.hub.Advance(11);
  c.Settle();
  ASSERT_EQ(early.Got<msg::Disconnecting>().size(), 1u);
  EXPECT_EQ(early.Got<msg::Disconnecting>()[0].cause, DisconnectCause::HelloTimeout);
  EXPECT_EQ(c.service().peerCount(), 1u);
}

TEST(ServiceHardening, LimitsRefuseInsteadOfGrowing) {
  ServiceConfig config = StrictConfig();
  config.limits.maxPropertyEntries = 4;
  config.limits.maxPropertyBytes = 200;
  config.limits.maxEventCache = 3;
  config.limits.maxPeers = 3;
  config.limits.maxNameBytes = 12;
  Cluster c(config);
  auto& a = c.Creator("Ayla", "r");
  auto& b = c.Joiner("Bora", "r");
  b.SetLocalPlayerProperties({{"isReady", Value(true)}});
  c.Settle();
  c.ClearEvents();

  struct Case {
    const char* name;
    PropertyTable update;
  };
  const Case cases[] = {
      {"too many keys", {{"a", Value(1)}, {"b", Value(2)}, {"c", Value(3)}, {"d", Value(4)}}},
      {"too many bytes", {{"blob", Value(std::string(300, 'x'))}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    c.ClearEvents();
    b.SetLocalPlayerProperties(k.update);
    c.Settle();
    auto refused = c.Events<RefusedEvent>(b);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].code, ErrorCode::PropertiesTooLarge);
    EXPECT_TRUE(c.Events<PlayerPropertiesChangedEvent>(a).empty());
    EXPECT_EQ(a.player(2)->properties, (PropertyTable{{"isReady", Value(true)}}));
  }

  c.ClearEvents();
  for (int i = 0; i < 4; ++i) a.Rpc(5, "Call" + std::to_string(i), {}, RpcTarget::AllBuffered);
  c.Settle();
  EXPECT_EQ(Methods(c.Events<RpcReceivedEvent>(b)),
            (std::vector<std::string>{"Call0", "Call1", "Call2"}));
  ASSERT_EQ(c.Events<RefusedEvent>(a).size(), 1u);
  EXPECT_EQ(c.Events<RefusedEvent>(a)[0].code, ErrorCode::EventCacheFull);
  EXPECT_EQ(c.service().eventCacheLength("r"), 3);

  auto& longName = c.Connected("a-name-far-too-long");
  ASSERT_EQ(c.Events<ConnectionFailedEvent>(longName).size(), 1u);
  EXPECT_EQ(c.Events<ConnectionFailedEvent>(longName)[0].cause, DisconnectCause::BadHello);

  c.Connected("Cem");
  auto& fourth = c.Connected("Deniz");
  ASSERT_EQ(c.Events<ConnectionFailedEvent>(fourth).size(), 1u);
  EXPECT_EQ(c.Events<ConnectionFailedEvent>(fourth)[0].cause, DisconnectCause::ServerFull);
  EXPECT_EQ(c.service().peerCount(), 3u);
}

}  // namespace
}  // namespace hollow::net

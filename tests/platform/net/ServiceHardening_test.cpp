// What a hostile or broken client can send, and what it must not achieve.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

#include "NetTestSupport.h"
#include "platform/net/NetStream.h"
#include "platform/net/RoomService.h"

namespace hollow::net {
namespace {

using test::Cluster;
using test::Methods;
using test::RawClient;

// Limits low enough for a few sends to pass them, and the numbers expected below come from these.
// For example, 80 pings at once against 50 a second leave 30 over the limit, and a 3000-character
// argument passes 2048 bytes.
ServiceConfig StrictConfig() {
  ServiceConfig c = test::TestConfig();
  c.limits.messagesPerSecond = 50;
  c.limits.malformedLimit = 6;
  c.limits.floodLimit = 200;
  c.limits.maxMessageBytes = 2048;
  return c;
}

// Gives the encoded bytes so that a test can cut or alter them before sending. A failed encoding
// is reported by EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns
// a value.
std::vector<uint8_t> Frame(const Message& m) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(Encode(m, out, error)) << error;
  return out;
}

/// A room "r" with two well-behaved players and one raw client (actor 3, peer 3).
class HostileRoom : public ::testing::Test {
 protected:
  // The order of the joins decides the numbers the tests rely on: Ayla and Bora come first, so the
  // raw client is actor 3 and peer 3.
  explicit HostileRoom(ServiceConfig config = StrictConfig())
      : c(std::move(config)),
        a(c.Creator("Ayla", "r")),
        b(c.Joiner("Bora", "r")),
        raw(c.RawJoiner("Raw", "r")) {
    // Drops what the three arrivals caused, so that a test counts only events of its own making.
    c.ClearEvents();
  }

  /// The two players still meet: a call and a property update go through.
  void ExpectRoomIntact(size_t players) {
    // Clearing first means a caller must read its own events before calling this. `players` is 3
    // while the raw client is still in the room and 2 once it has been disconnected.
    c.ClearEvents();
    a.Rpc(5, "Check", {Value(int32_t{1})}, RpcTarget::All);
    b.SetLocalPlayerProperties({{"isReady", Value(true)}});
    c.Settle();
    EXPECT_EQ(Methods(c.Events<RpcReceivedEvent>(b)), (std::vector<std::string>{"Check"}));
    ASSERT_EQ(c.Events<PlayerPropertiesChangedEvent>(a).size(), 1u);
    EXPECT_EQ(a.players().size(), players);
    EXPECT_EQ(b.players().size(), players);
  }

  // Must stay declared before the references: members are initialised in declaration order, and
  // the other three are obtained from calls on this one.
  Cluster c;
  RoomConnection& a;
  RoomConnection& b;
  RawClient& raw;
  static constexpr PeerId kRawPeer = 3;
};

// A valid call that lacks its last three bytes. It asks for AllBuffered, so if it were accepted it
// would also show up in the room's event cache.
std::vector<uint8_t> Truncated() {
  auto f = Frame(msg::Rpc{5, "Interact", {Value(int32_t{1})}, RpcTarget::AllBuffered});
  return std::vector<uint8_t>(f.begin(), f.end() - 3);
}

// The int32 is the last thing in the frame, one tag byte and four value bytes, so the tag sits
// five from the end. Another value type or a further field would move it.
std::vector<uint8_t> BadTag() {
  auto f = Frame(msg::Serialize{5, {Value(int32_t{1})}});
  f[f.size() - 5] = 99;  // the value's tag
  return f;
}

// Written by hand because Encode would write the true count. FF FF FF 7F gives seven bits a byte,
// 2^28 - 1 = 268,435,455. The frame is only 13 bytes long, so a decoder that reserved space by the
// count alone would ask for gigabytes.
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

// Lists nested 200 deep, each level a tag and a count of one. The frame has 7 + 400 + 1 = 408
// bytes, well under maxMessageBytes, so it is the decoder that has to refuse it and not the size
// check.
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

// Well formed but longer than the 2048 bytes allowed, so it has to be counted as oversized and not
// as malformed.
std::vector<uint8_t> Oversized() {
  return Frame(msg::Rpc{5, "GetMessage", {Value(std::string(3000, 'x'))}, RpcTarget::AllBuffered});
}

// A message kind that goes from the service to clients, sent the wrong way, with a stamp that
// claims to be actor 1 and the master.
std::vector<uint8_t> ForgedStamp() {
  return Frame(msg::RpcEvent{Stamp{1, true}, 5, "LoseGameRPC", {}});
}

// All cases use the same raw client one after another, so their counts add up. Five of the seven
// add a malformed message, which stays under malformedLimit of 6; further cases of that sort could
// get the peer disconnected halfway through the table.
TEST_F(HostileRoom, BadMessagesAreDroppedAndCountedAndNothingElseIsDisturbed) {
  struct Case {
    const char* name;
    std::function<void(RawClient&)> send;
    int malformed;
    int oversized;
    int rateLimited;
    size_t pongs = 0;
  };
  // Turns a frame maker into a send step. The frame is built when the case runs, and the function
  // pointer is captured by value because the lambda outlives this call.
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
         // Needs a full allowance of 50: that many pings are answered and the other 30 are dropped
         // and counted. Thirty is far below floodLimit, so the peer stays.
         for (int i = 0; i < 80; ++i) r.Send(msg::Ping{static_cast<uint32_t>(i), 0});
       },
       0, 0, 30, 50},
  };
  // The service's counters are running totals, so each case is judged by the growth since this
  // copy, which is renewed after every case.
  PeerStats before;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Let the rate limit refill between cases.
    c.hub.Advance(2);
    c.Settle();
    c.ClearEvents();
    k.send(raw);
    c.Settle();
    // The result is null once a peer is gone, so it has to be asserted before the counters are
    // read.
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
    // Stands last because it clears the events that the checks above read.
    ExpectRoomIntact(3);
  }
  // The truncated and the oversized call both asked to be buffered, while the "Check" calls use
  // All and are not kept. A length above zero would mean that a bad message had been stored.
  EXPECT_EQ(c.service().eventCacheLength("r"), 0);
}

// Seven bad frames against a malformedLimit of 6. The peer is told the cause before the link
// closes, and the other players see an ordinary departure.
TEST_F(HostileRoom, RepeatedMalformedInputDisconnectsThePeerWithACause) {
  for (int i = 0; i < 7; ++i) raw.Send(Truncated());
  c.Settle();
  auto bye = raw.Got<msg::Disconnecting>();
  ASSERT_EQ(bye.size(), 1u);
  EXPECT_EQ(bye[0].cause, DisconnectCause::MalformedMessages);
  // The text carries the decoder's own complaint, not only the general cause.
  EXPECT_NE(bye[0].message.find("truncated"), std::string::npos) << bye[0].message;
  EXPECT_TRUE(raw.disconnected);
  EXPECT_EQ(c.service().stats(kRawPeer), nullptr);
  ASSERT_EQ(c.Events<PlayerLeftEvent>(a).size(), 1u);
  EXPECT_EQ(c.Events<PlayerLeftEvent>(a)[0].player.actor, 3);
  EXPECT_TRUE(c.log.Contains("MalformedMessages"));
  ExpectRoomIntact(2);
}

// Each burst of 80 goes 30 over the rate, so ten of them make 300 in total, more than the
// floodLimit of 200. The peer must stay all the same, because the two-second pauses let the flood
// measure recede while rateLimited keeps its total.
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

  // Without a pause, at most about 50 of these 300 fit the rate, so some 250 are over it at once
  // and pass the floodLimit of 200.
  for (int i = 0; i < 300; ++i) raw.Send(msg::Ping{static_cast<uint32_t>(i), 0});
  c.Settle();
  auto bye = raw.Got<msg::Disconnecting>();
  ASSERT_EQ(bye.size(), 1u);
  EXPECT_EQ(bye[0].cause, DisconnectCause::MessageFlood);
  EXPECT_TRUE(raw.disconnected);
  ExpectRoomIntact(2);
}

// Four sends with three outcomes: the forged event is dropped, the plain call goes out under the
// sender's real stamp, and the scene change and the spawn flagged true are refused because actor 3
// is not the master.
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
  // Only the scene change and the spawn get an answer, in the order sent. The forged event is
  // dropped without a Refused message.
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].code, ErrorCode::NotMaster);
  EXPECT_EQ(refused[1].code, ErrorCode::NotMaster);
  // The late joiner's replay keeps the same stamp.
  auto& late = c.Joiner("Cem", "r");
  auto replay = c.Events<RpcReceivedEvent>(late);
  // Exactly one call is replayed, so the forged event did not get into the cache either.
  ASSERT_EQ(replay.size(), 1u);
  EXPECT_EQ(replay[0].stamp, (Stamp{3, false}));
}

// Ayla is peer 1, `early` peer 2 and `other` peer 3. A request before hello costs a malformed
// count but not the connection, whereas a hello of another protocol version ends it at once.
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
  // The first byte of a frame is the protocol version. It is changed after encoding, so the rest
  // remains a valid hello and only the version can be the reason for the refusal.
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
  // The early JoinRoom did not count as a hello, so the peer is still due when the deadline
  // passes.
  ASSERT_EQ(early.Got<msg::Disconnecting>().size(), 1u);
  EXPECT_EQ(early.Got<msg::Disconnecting>()[0].cause, DisconnectCause::HelloTimeout);
  // Only Ayla is left: one peer was dropped for its version and the other for its silence.
  EXPECT_EQ(c.service().peerCount(), 1u);
}

// The first peer connects at 0 s, the other two at about 6 s. At 10.5 s only the first has been
// silent for ten seconds; at 16.5 s the second has reached 10.5 s of its own. One deadline shared
// by all peers would fail one of the two checks.
TEST(ServiceHardening, EachSilentPeerIsLetGoAtItsOwnHelloDeadline) {
  Cluster c(StrictConfig());
  RawClient& first = c.AddRaw();
  c.Settle();
  c.hub.Advance(6);
  RawClient& polite = c.AddRaw();
  RawClient& second = c.AddRaw();
  c.Settle();
  polite.Send(msg::Hello{"1.0", "polite"});
  c.Settle();

  // Ten seconds after the first connected: only it is due.
  c.hub.Advance(4.5);
  c.Settle();
  EXPECT_EQ(first.Got<msg::Disconnecting>().size(), 1u);
  EXPECT_TRUE(second.Got<msg::Disconnecting>().empty());
  EXPECT_EQ(c.service().peerCount(), 2u);

  c.hub.Advance(6);
  c.Settle();
  ASSERT_EQ(second.Got<msg::Disconnecting>().size(), 1u);
  EXPECT_EQ(second.Got<msg::Disconnecting>()[0].cause, DisconnectCause::HelloTimeout);
  // Having said hello within its time, this peer is not touched by the deadline later on.
  EXPECT_TRUE(polite.Got<msg::Disconnecting>().empty());
  EXPECT_EQ(c.service().peerCount(), 1u);
}

// Sets every limit to a few units and goes just past each in turn. The steps build on each other:
// the property and cache checks need Ayla and Bora in the room, and the last check counts them as
// peers.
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
  // Gives Bora one property beforehand. The cases below need it, both to go over the key limit and
  // to show that a refused update leaves the old table in place.
  b.SetLocalPlayerProperties({{"isReady", Value(true)}});
  c.Settle();
  c.ClearEvents();

  struct Case {
    const char* name;
    PropertyTable update;
  };
  // The first update has four keys, which alone would fit maxPropertyEntries of 4. Together with
  // the "isReady" already set they make five, so the limit applies to the merged table.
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
    // A refused update is dropped whole: Ayla's view of Bora holds none of the new keys.
    EXPECT_EQ(a.player(2)->properties, (PropertyTable{{"isReady", Value(true)}}));
  }

  c.ClearEvents();
  // Four buffered calls for a cache of three. The last is neither kept nor delivered, so players
  // in the room and later joiners do not see different histories.
  for (int i = 0; i < 4; ++i) a.Rpc(5, "Call" + std::to_string(i), {}, RpcTarget::AllBuffered);
  c.Settle();
  EXPECT_EQ(Methods(c.Events<RpcReceivedEvent>(b)),
            (std::vector<std::string>{"Call0", "Call1", "Call2"}));
  ASSERT_EQ(c.Events<RefusedEvent>(a).size(), 1u);
  EXPECT_EQ(c.Events<RefusedEvent>(a)[0].code, ErrorCode::EventCacheFull);
  EXPECT_EQ(c.service().eventCacheLength("r"), 3);

  // Nineteen bytes against a maxNameBytes of 12, so the hello itself is refused.
  auto& longName = c.Connected("a-name-far-too-long");
  ASSERT_EQ(c.Events<ConnectionFailedEvent>(longName).size(), 1u);
  EXPECT_EQ(c.Events<ConnectionFailedEvent>(longName)[0].cause, DisconnectCause::BadHello);

  // Takes the third and last place, which is free only because the peer with the long name did not
  // keep one. The next client finds the service full.
  c.Connected("Cem");
  auto& fourth = c.Connected("Deniz");
  ASSERT_EQ(c.Events<ConnectionFailedEvent>(fourth).size(), 1u);
  EXPECT_EQ(c.Events<ConnectionFailedEvent>(fourth)[0].cause, DisconnectCause::ServerFull);
  EXPECT_EQ(c.service().peerCount(), 3u);
}

// ---- Attacks beside a probe room ---------------------------------------------------------

/// Moves the clock `seconds` in steps, whether or not everything was delivered (a client
/// that does not read keeps messages in flight for ever).
void Run(Cluster& c, double seconds, const std::function<void()>& eachStep = {}) {
  // Steps of 10 ms, with the service pumped on both sides of the clock's move. `eachStep` runs
  // after the clients have polled, and is tested first because calling an empty std::function
  // throws.
  for (double t = 0; t < seconds; t += 0.01) {
    for (auto& client : c.clients) client->Flush();
    c.host->Pump(0);
    c.hub.Advance(0.01);
    c.host->Pump(0);
    c.PollClients();
    if (eachStep) eachStep();
  }
}

/// A raw client that said hello (and was welcomed, unless the service refused it).
RawClient& Greeted(Cluster& c, const std::string& nickname, std::string address = {}) {
  // The first Settle completes the connection before the hello is sent, and the second brings the
  // answer, so a caller can look for a Welcome or a Disconnecting right away.
  RawClient& r = c.AddRaw(std::move(address));
  c.Settle();
  r.Send(msg::Hello{"1.0", nickname});
  c.Settle();
  return r;
}

// The property is named in lobbyKeys and so becomes part of the room's lobby entry; the length of
// `map` therefore sets how large that entry is.
RoomOptions Listing(const std::string& map) {
  RoomOptions o;
  o.customProperties = {{"map", Value(map)}};
  o.lobbyKeys = {"map"};
  return o;
}

std::vector<std::string> Reasons(const std::vector<msg::JoinFailed>& failed) {
  std::vector<std::string> out;
  for (const auto& f : failed) out.push_back(ErrorCodeName(f.code));
  return out;
}

/// Ayla and Bora (peers 1 and 2) play in "probe"; each attack runs beside them, must be
/// held off as its case says, and must leave the probe room working.
struct Attack {
  // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // Adjusts the test configuration before the cluster is built from it.
  std::function<void(ServiceLimits&)> limits;
  // A failed ASSERT in here leaves only this function; the checks of the probe room still run
  // afterwards.
  std::function<void(Cluster&, RoomConnection& ayla, RoomConnection& bora)> run;
};

// Lets gtest name the case in its output instead of dumping the struct's bytes. It is found
// through the parameter's namespace, so it has to stay beside the type.
void PrintTo(const Attack& a, std::ostream* os) {
  *os << a.name;
}

class AttackBesideAProbeRoom : public ::testing::TestWithParam<Attack> {};

TEST_P(AttackBesideAProbeRoom, IsHeldOffAndTheProbeRoomGoesOn) {
  ServiceConfig config = test::TestConfig();
  GetParam().limits(config.limits);
  Cluster c(config);
  auto& a = c.Creator("Ayla", "probe");
  auto& b = c.Joiner("Bora", "probe");
  c.ClearEvents();
  GetParam().run(c, a, b);

  // Clients that stopped reading must read again before Settle, since their messages would
  // otherwise stay in flight and it could not come to rest.
  for (auto& r : c.raws) r->reading = true;
  c.Settle();
  c.ClearEvents();
  a.Rpc(5, "Check", {Value(int32_t{1})}, RpcTarget::All);
  b.SetLocalPlayerProperties({{"isReady", Value(true)}});
  c.Settle();
  EXPECT_EQ(Methods(c.Events<RpcReceivedEvent>(b)), (std::vector<std::string>{"Check"}));
  EXPECT_EQ(c.Events<PlayerPropertiesChangedEvent>(a).size(), 1u);
  EXPECT_TRUE(a.inRoom() && b.inRoom());
}

const Attack kAttacks[] = {
    {"JoinReplaysToAPeerThatDoesNotRead",
     [](ServiceLimits& l) {
       l.sendBytesPerSecond = 16 * 1024;
       l.sendBurstBytes = 16 * 1024;
       l.maxQueuedBytes = 128 * 1024;
       l.transportWindowBytes = 32 * 1024;
       // Raised out of the way, so that the queue limit ends the case and not the limit on joins.
       l.joinBurst = l.addressJoinBurst = 1000;
     },
     [](Cluster& c, RoomConnection&, RoomConnection&) {
       auto& host = c.Creator("Cem", "big");
       // Makes every join of "big" replay about 60,000 bytes. Two replays come to 120,000, under
       // the 128 * 1024 = 131,072 that may be queued, and a third goes past it, less what has
       // already been sent.
       for (int i = 0; i < 60; ++i)
         host.Rpc(7, "Note", {Value(std::string(1000, 'n'))}, RpcTarget::AllBuffered);
       c.Settle();
       RawClient& raw = Greeted(c, "Raw");
       constexpr PeerId kRaw = 4;
       // Switched off only after the greeting, which needs the client to read its welcome.
       raw.reading = false;
       size_t most = 0;
       // Stops as soon as the service has let the peer go; twelve rounds are more than enough to
       // fill the queue.
       for (int i = 0; i < 12 && c.service().stats(kRaw); ++i) {
         raw.Send(msg::JoinRoom{"big", "", {}});
         raw.Send(msg::LeaveRoom{});
         // Samples the queue after each step, so the bound below is checked along the way and not
         // just at the end.
         Run(c, 0.05, [&] { most = std::max(most, c.service().queuedBytes(kRaw)); });
       }
       EXPECT_EQ(c.service().stats(kRaw), nullptr) << "a peer that does not read is still there";
       EXPECT_LE(most, 128u * 1024);
       EXPECT_TRUE(c.log.Contains("did not read"));
       EXPECT_EQ(c.service().eventCacheLength("big"), 60);
     }},
    {"OneAddressTakesEverySlot", [](ServiceLimits& l) { l.maxPeersPerAddress = 3; },
     [](Cluster& c, RoomConnection&, RoomConnection&) {
       int welcomed = 0, full = 0;
       // The first three bots fill the address's share and the other three are turned away as if
       // the service were full. The neighbour then gets in, which shows that the count is kept per
       // address.
       for (int i = 0; i < 6; ++i) {
         RawClient& r = Greeted(c, "Bot" + std::to_string(i), "203.0.113.7");
         welcomed += static_cast<int>(r.Got<msg::Welcome>().size());
         auto bye = r.Got<msg::Disconnecting>();
         if (!bye.empty() && bye[0].cause == DisconnectCause::ServerFull && r.disconnected) ++full;
       }
       EXPECT_EQ(welcomed, 3);
       EXPECT_EQ(full, 3);
       EXPECT_EQ(Greeted(c, "Neighbour", "198.51.100.2").Got<msg::Welcome>().size(), 1u);
     }},
    {"ARoomListPastWhatOneMessageCarries", [](ServiceLimits& l) { l.maxRoomListBytes = 2048; },
     [](Cluster& c, RoomConnection&, RoomConnection&) {
       // Ten entries of over 300 bytes each cannot fit into 2048, so the list has to be cut.
       for (int i = 0; i < 10; ++i)
         c.Creator("Host" + std::to_string(i), "room" + std::to_string(i),
                   Listing(std::string(300, 'm')));
       auto& tooMuch = c.Connected("Greedy");
       // One entry of 600 characters is refused when the room is created, even though it is
       // smaller than the whole list may be.
       tooMuch.CreateRoom("huge", Listing(std::string(600, 'm')));
       c.Settle();
       ASSERT_EQ(c.Events<CreateFailedEvent>(tooMuch).size(), 1u);
       EXPECT_EQ(c.Events<CreateFailedEvent>(tooMuch)[0].code, ErrorCode::PropertiesTooLarge);

       auto& lobby = c.Connected("Lale");
       // Leaves only the frames sent from here on for the size check below.
       c.sent.clear();
       lobby.JoinLobby();
       c.Settle();
       auto lists = c.Events<RoomListEvent>(lobby);
       ASSERT_EQ(lists.size(), 1u);
       EXPECT_GE(lists[0].rooms.size(), 3u);
       // There are eleven rooms, these ten and "probe", so fewer than eleven means that some were
       // left out.
       EXPECT_LT(lists[0].rooms.size(), 11u);
       for (const auto& f : c.sent) EXPECT_LE(f.bytes.size(), 2048u);
       EXPECT_TRUE(c.log.Contains("room list cut to"));
     }},
    {"BigMessagesUnderTheMessageRate", [](ServiceLimits& l) { l.bytesPerSecond = 16 * 1024; },
     [](Cluster& c, RoomConnection& a, RoomConnection&) {
       RawClient& raw = c.RawJoiner("Raw", "probe");
       constexpr PeerId kRaw = 3;
       // Twenty messages of 4000 bytes make 80,000 against 16,384 a second. About four fit, and
       // the bounds below leave room for one more.
       for (int i = 0; i < 20; ++i)
         raw.Send(msg::Rpc{5, "Blob", {Value(std::string(4000, 'b'))}, RpcTarget::All});
       c.Settle();
       ASSERT_NE(c.service().stats(kRaw), nullptr);
       EXPECT_GE(c.service().stats(kRaw)->rateLimited, 15);
       EXPECT_LE(c.Events<RpcReceivedEvent>(a).size(), 5u);
     }},
    {"PasswordGuessing",
     [](ServiceLimits& l) {
       l.passwordFreeAttempts = 3;
       l.passwordBackoff = 1;
       l.passwordBackoffMax = 8;
     },
     [](Cluster& c, RoomConnection&, RoomConnection&) {
       RoomOptions locked;
       locked.customProperties = {{"password", Value(std::string("kapı"))}};
       c.Creator("Cem", "vault", locked);
       RawClient& guesser = Greeted(c, "Guesser", "203.0.113.9");
       for (int i = 0; i < 5; ++i) {
         guesser.Send(msg::JoinRoom{"vault", "guess" + std::to_string(i), {}});
         c.Settle();
       }
       // Three free guesses, the fourth starts the wait, the fifth falls into it.
       EXPECT_EQ(Reasons(guesser.Got<msg::JoinFailed>()),
                 (std::vector<std::string>{"WrongPassword", "WrongPassword", "WrongPassword",
                                           "WrongPassword", "NotReady"}));
       EXPECT_NE(guesser.Got<msg::JoinFailed>().back().message.find("too many wrong passwords"),
                 std::string::npos);
       // The wait holds the right password back too, and another connection of the address.
       RawClient& friendOf = Greeted(c, "Friend", "203.0.113.9");
       friendOf.Send(msg::JoinRoom{"vault", "kapı", {}});
       c.Settle();
       ASSERT_EQ(friendOf.Got<msg::JoinFailed>().size(), 1u);
       EXPECT_EQ(friendOf.Got<msg::JoinFailed>()[0].code, ErrorCode::NotReady);
       // Rooms without a password are not held back.
       friendOf.Send(msg::JoinRoom{"probe", "", {}});
       friendOf.Send(msg::LeaveRoom{});
       c.Settle();
       EXPECT_EQ(friendOf.Got<msg::Joined>().size(), 1u);
       // The fourth guess started a wait of one second, so 1.5 seconds are enough. That would not
       // hold if the tries refused during the wait had doubled it.
       c.hub.Advance(1.5);
       friendOf.Send(msg::JoinRoom{"vault", "kapı", {}});
       c.Settle();
       ASSERT_EQ(friendOf.Got<msg::Joined>().size(), 2u);
       EXPECT_EQ(friendOf.Got<msg::Joined>()[1].room.name, "vault");
     }},
    {"JoinAndLeaveAsFastAsItCan",
     [](ServiceLimits& l) {
       // Six quick rounds meet a burst of three, and the clock hardly moves between them, so three
       // joins succeed and three are told to wait.
       l.joinBurst = 3;
       l.joinsPerSecond = 1;
     },
     [](Cluster& c, RoomConnection&, RoomConnection&) {
       RawClient& raw = Greeted(c, "Raw");
       for (int i = 0; i < 6; ++i) {
         raw.Send(msg::JoinRoom{"probe", "", {}});
         raw.Send(msg::LeaveRoom{});
         c.Settle();
       }
       EXPECT_EQ(raw.Got<msg::Joined>().size(), 3u);
       auto failed = raw.Got<msg::JoinFailed>();
       ASSERT_EQ(failed.size(), 3u);
       EXPECT_EQ(failed[0].code, ErrorCode::NotReady);
       EXPECT_NE(failed[0].message.find("too many joins"), std::string::npos) << failed[0].message;
     }},
    {"SpawnsOfAnyTemplateWithoutEnd", [](ServiceLimits& l) { l.maxSpawnsPerPlayer = 3; },
     [](Cluster& c, RoomConnection&, RoomConnection&) {
       RawClient& raw = c.RawJoiner("Raw", "probe");  // actor 3
       const Quat id{1, 0, 0, 0};
       raw.Send(msg::Spawn{"UI/MapButton", Vec3{}, id, {3001}, false});
       // Begins with an allowed-looking folder but steps out of it with "..", so a check of the
       // prefix alone would let it through.
       raw.Send(msg::Spawn{"Skins/../UI/MapButton", Vec3{}, id, {3002}, false});
       const float nan = std::numeric_limits<float>::quiet_NaN();
       raw.Send(msg::Spawn{"Player", Vec3{nan, 0, 0}, id, {3003}, false});
       // Five valid spawns against a limit of three: two are refused, which with the three above
       // makes five. The earlier refusals use up none of the allowance, as the late joiner's three
       // objects confirm.
       for (int i = 0; i < 5; ++i) raw.Send(msg::Spawn{"Player", Vec3{}, id, {3010 + i}, false});
       c.Settle();
       auto refused = raw.Got<msg::Refused>();
       ASSERT_EQ(refused.size(), 5u);
       EXPECT_NE(refused[0].message.find("not one a client may spawn"), std::string::npos);
       EXPECT_NE(refused[1].message.find("not one a client may spawn"), std::string::npos);
       EXPECT_NE(refused[2].message.find("must be finite"), std::string::npos);
       EXPECT_NE(refused[4].message.find("limit of 3 spawned objects"), std::string::npos);
       auto& late = c.Joiner("Cem", "probe");
       EXPECT_EQ(c.Events<SpawnedEvent>(late).size(), 3u);
     }},
    {"ActorNumbersRunOut",
     [](ServiceLimits& l) {
       l.maxActorNumber = 5;
       l.joinBurst = l.addressJoinBurst = 1000;
     },
     [](Cluster& c, RoomConnection&, RoomConnection&) {
       auto& j = c.Connected("Jale");
       std::vector<int32_t> actors;
       // With numbers up to 5 and two of them held, only 3, 4 and 5 are free, so twelve joins
       // succeed only if the numbers of players who left are given out again.
       for (int i = 0; i < 12; ++i) {
         ASSERT_TRUE(j.JoinRoom("probe"));
         c.Settle();
         ASSERT_TRUE(j.inRoom()) << "join " << i;
         actors.push_back(j.localActor());
         j.LeaveRoom();
         c.Settle();
       }
       for (int32_t actor : actors) {
         EXPECT_GE(actor, 3);  // Ayla and Bora hold 1 and 2
         EXPECT_LE(actor, 5);
       }
     }},
    {"AMemberChangesThePassword", [](ServiceLimits&) {},
     [](Cluster& c, RoomConnection& a, RoomConnection& b) {
       // Bora is not the master, so the change is refused and no other member hears of it.
       b.SetRoomProperties({{"password", Value(std::string("mine"))}});
       c.Settle();
       auto refused = c.Events<RefusedEvent>(b);
       ASSERT_EQ(refused.size(), 1u);
       EXPECT_EQ(refused[0].code, ErrorCode::NotMaster);
       EXPECT_TRUE(c.Events<RoomPropertiesChangedEvent>(a).empty());
       // Other room properties stay every member's to set, and the master sets the password.
       b.SetRoomProperties({{"map", Value(std::string("House"))}});
       a.SetRoomProperties({{"password", Value(std::string("ours"))}});
       c.Settle();
       EXPECT_EQ(c.Events<RoomPropertiesChangedEvent>(a).size(), 2u);
       // Getting in with "ours" shows that the master's password is in force and that Bora's
       // attempt left nothing behind.
       EXPECT_EQ(c.Joiner("Cem", "probe", "ours").inRoom(), true);
     }},
};

INSTANTIATE_TEST_SUITE_P(Limits, AttackBesideAProbeRoom, ::testing::ValuesIn(kAttacks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceHardening, ReceivedStreamsReadNonFiniteNumbersAsMissing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    Value value;
    bool readable;
  };
  // One non-finite component is enough to make a whole value missing, also inside a list. The text
  // "nan" is a string and not a number, so it is kept.
  const Case cases[] = {
      {"finite position", Value(Vec3{1, 2, 3}), true},
      {"position of NaN", Value(Vec3{nan, nan, nan}), false},
      {"infinite rotation", Value(Quat{inf, 0, 0, 0}), false},
      {"infinite float", Value(-inf), false},
      {"NaN in a list", Value(ValueList{Value(1.0f), Value(nan)}), false},
      {"text", Value(std::string("nan")), true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    NetStream stream(ValueList{k.value});
    EXPECT_EQ(!stream.ReceiveNext().isNone(), k.readable);
  }
  // A failed read must leave the caller's variable as it was, so an object keeps its last good
  // position.
  Vec3 position{4, 5, 6};
  NetStream stream(ValueList{Value(Vec3{nan, 0, 0})});
  EXPECT_FALSE(stream.ReceiveNext(position));
  EXPECT_EQ(position, (Vec3{4, 5, 6}));
}

#if defined(__linux__)
TEST(ServiceHardening, ClosedRoomsHandTheirMemoryBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps memory its own way";
#endif
  Cluster c;
  auto resident = [] {
    // The first two fields of statm are the total and the resident size in pages; a page is
    // counted as 4096 bytes.
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, rss = 0;
    statm >> pages >> rss;
    return rss * 4096;
  };
  size_t before = resident();
  std::vector<RawClient*> hosts;
  // Each room holds 7000 bytes of properties and twenty buffered calls of 1000, so 300 rooms take
  // at least 8.1 MB.
  for (int i = 0; i < 300; ++i) {
    RawClient& r = Greeted(c, "Host" + std::to_string(i));
    msg::CreateRoom create;
    create.name = "room" + std::to_string(i);
    create.options.customProperties = {{"notes", Value(std::string(7000, 'n'))}};
    r.Send(create);
    for (int k = 0; k < 20; ++k)
      r.Send(msg::Rpc{5, "Note", {Value(std::string(1000, 'x'))}, RpcTarget::AllBuffered});
    hosts.push_back(&r);
  }
  c.Settle();
  ASSERT_EQ(c.service().roomCount(), 300u);
  size_t peak = resident();
  for (RawClient* r : hosts) r->Send(msg::LeaveRoom{});
  c.Settle();
  c.ClearEvents();
  // The record of sent frames belongs to the test and would hide what the service gives back.
  // clear() alone keeps the capacity, hence the shrink.
  c.sent.clear();
  c.sent.shrink_to_fit();
  c.hub.Advance(1.5);
  c.Settle();
  ASSERT_EQ(c.service().roomCount(), 0u);
  // The rooms took megabytes; most of them are the system's again.
  size_t after = resident();
  // Makes sure the rooms took more than 4 MB, so that the comparison below means something and its
  // unsigned subtraction cannot wrap.
  ASSERT_GT(peak, before + (4u << 20));
  // At least half of the growth must be returned: from 20 MB with a peak of 40, the end must lie
  // below 30. The min keeps the difference at zero if memory ends up below where it began.
  EXPECT_LT(after - std::min(after, before), (peak - before) / 2)
      << "before " << before << ", with the rooms " << peak << ", after " << after;
}
#endif

}  // namespace
}  // namespace hollow::net

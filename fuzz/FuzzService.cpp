// A room service fed with fuzzed messages from a few peers. Whatever they send, the
// service does not crash, and everything it sends decodes.

#include <cstdlib>

#include "FuzzInput.h"
#include "platform/net/RoomService.h"

using namespace hollow::net;

namespace {

// Checks the service's output as it is sent: an abort here is what the fuzzer reports as a crash.
// A frame fails if it does not decode, or if it decodes to a kind that only clients send.
class CheckedOutput final : public ServiceOutput {
 public:
  void Send(PeerId, Channel, std::span<const uint8_t> bytes) override {
    Decoded d = Decode(bytes);
    if (!d.ok() || IsClientKind(KindOf(d.message))) std::abort();
  }
  // The peer keeps its id in the loop below, so later records go on sending from it until an op 1
  // replaces it.
  void DisconnectPeer(PeerId, DisconnectCause) override {}
};

// Delivers a well-formed message on the channel of its kind, whereas op 0 hands over raw bytes and
// always as Reliable.
template <class M>
void Feed(RoomService& s, PeerId peer, const M& m) {
  std::vector<uint8_t> f;
  std::string error;
  if (Encode(m, f, error)) s.OnReceive(peer, ChannelFor(M::kKind), f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckedOutput out;
  ServiceConfig config;
  config.limits.lobbyUpdateInterval = 0;
  config.limits.maxRooms = 4;
  config.limits.maxEventCache = 64;
  RoomService s(config, out);
  double now = 0;
  s.Update(now);
  // Peer ids move on when a peer reconnects, as a transport's do.
  PeerId ids[fuzz::kPeers];
  PeerId next = 1;
  for (auto& id : ids) {
    id = next++;
    s.OnPeerConnected(id);
  }
  size_t i = 0;
  while (i + 2 <= size) {
    uint8_t op = data[i++] % 4;
    uint8_t arg = data[i++];
    // A reference, so that op 1 stores the new id for later records.
    PeerId& peer = ids[arg % fuzz::kPeers];
    switch (op) {
      case 0: {
        if (i + 2 > size) return 0;
        size_t n = data[i] | static_cast<size_t>(data[i + 1]) << 8;
        i += 2;
        // A length past the end is cut to what is left: 300 with 10 bytes remaining delivers 10.
        if (n > size - i) n = size - i;
        s.OnReceive(peer, Channel::Reliable, std::span(data + i, n));
        i += n;
        break;
      }
      case 1:
        s.OnPeerDisconnected(peer);
        peer = next++;
        s.OnPeerConnected(peer);
        break;
      case 2:
        now += arg / 10.0;
        s.Update(now);
        break;
      case 3:
        Feed(s, peer, msg::Hello{"1.0", "p"});
        // The id decides, not the index: index 0 creates as id 1, but joins once a reconnect gives
        // it id 6.
        if (peer % 2)
          Feed(s, peer,
               msg::CreateRoom{
                   "r",
                   RoomOptions{4, true, true, {{"password", hollow::Value("")}}, {"password"}},
                   {}});
        else
          Feed(s, peer, msg::JoinRoom{"r", "", {}});
        break;
    }
  }
  return 0;
}

#include "platform/net/EnetServerTransport.h"

#include <enet/enet.h>
#include <enet/time.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace hollow::net {

namespace {

PeerId IdOf(const ENetPeer* peer) {
  return static_cast<PeerId>(reinterpret_cast<uintptr_t>(peer->data));
}

/// Events handled per poll, so one flooding peer cannot keep the loop in here.
constexpr int kEventsPerPoll = 20000;
/// A read that brought this many events is a busy one: the poll reads on before it returns.
constexpr int kBusyRead = 64;

/// ENet walks its whole peer table on every pass; the table it sees stays this far
/// above the highest slot in use (ENet fills the lowest free slot first).
constexpr size_t kSpareSlots = 64;

/// How often the peers' silence is looked at, in milliseconds.
constexpr uint32_t kSilenceCheckMs = 20;

/// ENet's datagram callback has no user pointer: the transport whose service runs.
thread_local hollow::net::EnetServerTransport* servicing = nullptr;

std::string AddressOf(const ENetPeer* peer) {
  char text[64] = {};
  if (enet_address_get_host_ip(&peer->address, text, sizeof text) != 0) return {};
  return text;
}

}  // namespace

EnetServerTransport::EnetServerTransport(ENetHost* host, uint16_t port, uint32_t deadPeerMs)
    : host_(host),
      port_(port),
      deadPeerMs_(deadPeerMs),
      capacity_(host->peerCount),
      links_(host->peerCount) {
  host_->intercept = [](ENetHost*, ENetEvent*) -> int {
    if (servicing) servicing->Heard();
    return 0;  // ENet goes on with the datagram as usual
  };
}

int EnetServerTransport::Service(ENetEvent& ev) {
  servicing = this;
  int got = enet_host_service(host_, &ev, 0);
  servicing = nullptr;
  return got;
}

void EnetServerTransport::Heard() {
  if (host_->receivedDataLength < sizeof(enet_uint16)) return;
  enet_uint16 header;
  std::memcpy(&header, host_->receivedData, sizeof header);
  size_t slot = ENET_NET_TO_HOST_16(header) &
                ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
  // A connection request carries no peer's slot yet.
  if (slot >= capacity_) return;
  const ENetPeer& peer = host_->peers[slot];
  // Only from where the peer is: a datagram forged with its slot keeps nobody alive.
  if (peer.address.host != host_->receivedAddress.host ||
      peer.address.port != host_->receivedAddress.port)
    return;
  if (Link* link = Find(IdOf(&peer))) link->heardAt = host_->serviceTime;
}

void EnetServerTransport::DropSilent(TransportSink& sink) {
  enet_uint32 now = enet_time_get();
  if (ENET_TIME_DIFFERENCE(now, lastSilenceCheck_) < kSilenceCheckMs) return;
  // A peer's datagram may still wait on the socket (this server was held up): read first.
  if (Readable()) return;
  lastSilenceCheck_ = now;
  std::vector<PeerId> silent;
  links_.ForEach([&](PeerId id, Link& link) {
    if (ENET_TIME_DIFFERENCE(now, link.heardAt) > deadPeerMs_) silent.push_back(id);
  });
  for (PeerId id : silent) {
    ENetPeer* peer = Find(id)->peer;
    Retire(id);
    // Nothing is sent: nobody is there to read it.
    enet_peer_reset(peer);
    sink.OnEvent(TransportEvent{TransportEvent::Type::Disconnected, id, {}, {}}, {});
  }
}

EnetServerTransport::Link* EnetServerTransport::Find(PeerId peer) const {
  return links_.Find(peer);
}

size_t EnetServerTransport::QueuedBytes(PeerId peer) const {
  Link* found = Find(peer);
  if (!found) return 0;
  Link& link = *found;
  if (link.countedAt == run_) return link.queued;
  // What is in flight ENet counts itself; what waits to go is walked, once per run
  // of ENet and only for a peer being sent to. Its list is short once flushed.
  const ENetPeer* p = link.peer;
  size_t queued = p->reliableDataInTransit;
  for (const ENetListNode* i = p->outgoingCommands.sentinel.next;
       i != &p->outgoingCommands.sentinel; i = i->next) {
    const auto* command = reinterpret_cast<const ENetOutgoingCommand*>(i);
    if (command->command.header.command & ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE)
      queued += command->fragmentLength;
  }
  link.queued = queued;
  link.countedAt = run_;
  return queued;
}

void EnetServerTransport::Queued(Link& link, Channel channel, size_t bytes) {
  unflushed_ = true;
  if (channel == Channel::Reliable && link.countedAt == run_) link.queued += bytes;
}

void EnetServerTransport::SizePeerTable() {
  size_t& seen = host_->peerCount;
  // Doubling takes a burst of connections in at once.
  if (seen < capacity_ &&
      host_->peers[seen - std::min(kSpareSlots, seen)].state != ENET_PEER_STATE_DISCONNECTED)
    seen = std::min(capacity_, seen * 2);
  // Shrinking walks down from the top, so only now and then.
  if (NowSeconds() - lastShrink_ < 1) return;
  lastShrink_ = NowSeconds();
  size_t top = seen;
  while (top > 0 && host_->peers[top - 1].state == ENET_PEER_STATE_DISCONNECTED) --top;
  // Back to the spare slots above the top one in use, once well clear of it, so that
  // it does not swing back and forth.
  if (top + 2 * kSpareSlots <= seen) seen = std::max(top + kSpareSlots, 2 * kSpareSlots);
}

void EnetServerTransport::Retire(PeerId id) {
  if (Link* link = links_.Find(id)) link->peer->data = nullptr;
  links_.Erase(id);
}

std::unique_ptr<EnetServerTransport> EnetServerTransport::Listen(const EnetServerOptions& options,
                                                                 std::string& error) {
  if (enet_initialize() != 0) {
    error = "could not initialise ENet";
    return nullptr;
  }
  ENetAddress address{};
  address.port = options.port;
  if (enet_address_set_host_ip(&address, options.host.c_str()) != 0 &&
      enet_address_set_host(&address, options.host.c_str()) != 0) {
    error = "cannot resolve the address '" + options.host + "'";
    return nullptr;
  }
  size_t peers = std::clamp<size_t>(options.maxPeers, 1, ENET_PROTOCOL_MAXIMUM_PEER_ID);
  ENetHost* host = enet_host_create(&address, peers, 2, 0, 0);
  if (!host) {
    error = "cannot listen on UDP " + options.host + ":" + std::to_string(options.port) +
            " (in use, or not allowed)";
    return nullptr;
  }
  host->maximumPacketSize = options.maxPacketBytes;
  host->maximumWaitingData = options.maxWaitingBytes;
  if (options.receiveBufferBytes > 0)
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF,
                           static_cast<int>(std::min<size_t>(options.receiveBufferBytes, 1 << 30)));
  ENetAddress bound{};
  uint16_t port = options.port;
  if (enet_socket_get_address(host->socket, &bound) == 0) port = bound.port;
  auto transport = std::unique_ptr<EnetServerTransport>(
      new EnetServerTransport(host, port, std::max<uint32_t>(options.deadPeerMs, 1)));
  host->peerCount = std::min(host->peerCount, 2 * kSpareSlots);
  return transport;
}

EnetServerTransport::~EnetServerTransport() {
  links_.ForEach([](PeerId, Link& link) {
    link.peer->data = nullptr;
    enet_peer_disconnect_later(link.peer, 0);
  });
  links_ = PeerSlots<Link>(0);
  enet_host_flush(host_);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  ENetEvent ev;
  while (host_->connectedPeers > 0 && std::chrono::steady_clock::now() < deadline) {
    if (enet_host_service(host_, &ev, 10) > 0 && ev.type == ENET_EVENT_TYPE_RECEIVE)
      enet_packet_destroy(ev.packet);
  }
  host_->peerCount = capacity_;
  enet_host_destroy(host_);
}

void EnetServerTransport::Poll(int timeoutMs, std::vector<TransportEvent>& out) {
  struct Copy final : TransportSink {
    std::vector<TransportEvent>& out;
    explicit Copy(std::vector<TransportEvent>& o) : out(o) {}
    void OnEvent(const TransportEvent& e, std::span<const uint8_t> bytes) override {
      out.push_back(e);
      out.back().bytes.assign(bytes.begin(), bytes.end());
    }
  } copy(out);
  PollEach(timeoutMs, copy);
}

bool EnetServerTransport::Readable() const {
  enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
  return enet_socket_wait(host_->socket, &condition, 0) == 0 &&
         (condition & ENET_SOCKET_WAIT_RECEIVE) != 0;
}

void EnetServerTransport::PollEach(int timeoutMs, TransportSink& sink) {
  ENetEvent ev;
  // What an earlier read left comes first; only then is there anything to wait for.
  int got = enet_host_check_events(host_, &ev);
  if (got == 0 && timeoutMs > 0) {
    // Waiting here rather than in enet_host_service spares a read: ENet reads the
    // socket once before it waits, which finds nothing when it has to wait.
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
    enet_socket_wait(host_->socket, &condition, static_cast<enet_uint32>(timeoutMs));
  }
  if (got == 0) {
    SizePeerTable();
    ++run_;
    got = Service(ev);
    // With nothing to hand on, ENet's send pass was the last thing to run.
    if (got == 0) unflushed_ = false;
  }
  // The rest of what that read brought; what the handling sends goes out at Flush.
  for (int n = 0, read = 0; got > 0 && n < kEventsPerPoll; ++n) {
    Deliver(ev, sink);
    ++read;
    got = enet_host_check_events(host_, &ev);
    if (got == 0 && (read >= kBusyRead || Readable())) {
      read = 0;
      // A busy read, or more came meanwhile: reading again sends first, so the pass
      // that flushes the answers is the one that reads the next batch, as the next
      // poll would only have found it waiting.
      SizePeerTable();
      ++run_;
      got = Service(ev);
      if (got == 0) unflushed_ = false;
    }
  }
  DropSilent(sink);
}

void EnetServerTransport::Deliver(ENetEvent& ev, TransportSink& sink) {
  TransportEvent e;
  switch (ev.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      PeerId id = nextPeer_++;
      ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
      links_[id].peer = ev.peer;
      links_[id].heardAt = host_->serviceTime;
      sink.OnEvent(TransportEvent{TransportEvent::Type::Connected, id, {}, {}, AddressOf(ev.peer)},
                   {});
      break;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
      PeerId id = IdOf(ev.peer);
      ev.peer->data = nullptr;
      if (Find(id)) {
        Retire(id);
        sink.OnEvent(TransportEvent{TransportEvent::Type::Disconnected, id, {}, {}}, {});
      }
      break;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
      PeerId id = IdOf(ev.peer);
      if (id != 0) {
        e.type = TransportEvent::Type::Received;
        e.peer = id;
        e.channel = ev.channelID == 1 ? Channel::Unreliable : Channel::Reliable;
        sink.OnEvent(e, std::span<const uint8_t>(ev.packet->data, ev.packet->dataLength));
      }
      enet_packet_destroy(ev.packet);
      break;
    }
    case ENET_EVENT_TYPE_NONE:
      break;
  }
}

namespace {

ENetPacket* PacketOf(Channel channel, std::span<const uint8_t> bytes) {
  enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE
                                                   : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
  return enet_packet_create(bytes.data(), bytes.size(), flags);
}

}  // namespace

void EnetServerTransport::Send(PeerId peer, Channel channel, std::span<const uint8_t> bytes) {
  SendToEach(std::span<const PeerId>(&peer, 1), channel, bytes);
}

void EnetServerTransport::SendToEach(std::span<const PeerId> peers, Channel channel,
                                     std::span<const uint8_t> bytes) {
  ENetPacket* packet = nullptr;
  for (PeerId peer : peers) {
    Link* link = Find(peer);
    if (!link) continue;
    if (!packet && !(packet = PacketOf(channel, bytes))) return;
    // ENet holds one reference per peer and frees the packet after the last of them.
    if (enet_peer_send(link->peer, static_cast<enet_uint8>(channel), packet) == 0)
      Queued(*link, channel, bytes.size());
  }
  if (packet && packet->referenceCount == 0) enet_packet_destroy(packet);
}

void EnetServerTransport::Disconnect(PeerId peer) {
  Link* link = Find(peer);
  if (!link) return;
  enet_peer_disconnect_later(link->peer, 0);
  unflushed_ = true;
  Retire(peer);
}

void EnetServerTransport::Flush() {
  // A pass over every peer: not again when the poll's own pass came after the last send.
  if (!unflushed_) return;
  unflushed_ = false;
  ++run_;
  enet_host_flush(host_);
}

double EnetServerTransport::NowSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace hollow::net

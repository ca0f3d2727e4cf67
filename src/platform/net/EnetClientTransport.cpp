/*
 * Runs a client connection over ENet with a host that holds a single peer. Open creates the host
 * and queues the connection attempt, and repeated Poll calls then send it, read the socket and
 * turn ENet's events into TransportEvents. Send queues packets only once Poll has seen the connect
 * event. A disconnect event, or silence past the timeout, makes Poll report Disconnected and
 * release the host, after which Open can be called again.
 */
#include "platform/net/EnetClientTransport.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>

namespace hollow::net {

EnetClientTransport::EnetClientTransport(std::string host, uint16_t port, uint32_t timeoutMs)
    : hostName_(std::move(host)), port_(port), timeoutMs_(timeoutMs) {}

EnetClientTransport::~EnetClientTransport() {
  Close();
}

bool EnetClientTransport::Open() {
  if (host_) return false;
  if (enet_initialize() != 0) return false;
  ENetAddress address{};
  address.port = port_;
  if (enet_address_set_host(&address, hostName_.c_str()) != 0) return false;
  ENetAddress local{};
  if (!localAddress_.empty() && enet_address_set_host_ip(&local, localAddress_.c_str()) != 0)
    return false;
  // One peer and two channels, with no bandwidth limits; a null address lets the system choose the
  // local end.
  host_ = enet_host_create(localAddress_.empty() ? nullptr : &local, 1, 2, 0, 0);
  if (!host_) return false;
  peer_ = enet_host_connect(host_, &address, 2, 0);
  if (!peer_) {
    Release();
    return false;
  }
  // Taking the larger value keeps ENet from giving up before Silent does: a timeout of 3000 gives
  // 10000 here, while 30000 stays 30000.
  enet_peer_timeout(peer_, 0, std::max(timeoutMs_, kBackstopTimeoutMs),
                    std::max(timeoutMs_, kBackstopTimeoutMs));
  connected_ = false;
  polled_ = false;
  return true;
}

// Destroying the host frees its peers too, so peer_ must be cleared with it.
void EnetClientTransport::Release() {
  if (host_) enet_host_destroy(host_);
  host_ = nullptr;
  peer_ = nullptr;
  connected_ = false;
}

void EnetClientTransport::Close() {
  if (!host_) return;
  if (peer_ && connected_) {
    enet_peer_disconnect(peer_, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    ENetEvent ev;
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < deadline) {
      if (enet_host_service(host_, &ev, 10) <= 0) continue;
      // Data still arriving during the goodbye is dropped, but each packet has to be freed here.
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
      if (ev.type == ENET_EVENT_TYPE_DISCONNECT) done = true;
    }
    if (!done) enet_peer_reset(peer_);
  }
  Release();
}

void EnetClientTransport::Poll(int timeoutMs, std::vector<TransportEvent>& out) {
  if (!host_) return;
  if (!polled_) {
    polled_ = true;
    heardAt_ = enet_time_get();
    packetsSeen_ = host_->totalReceivedPackets;
  }
  ENetEvent ev;
  int wait = std::max(timeoutMs, 0);
  // Only the first pass may block; later ones drain what is ready. host_ is tested again because a
  // disconnect releases it inside the loop.
  while (host_ && enet_host_service(host_, &ev, static_cast<enet_uint32>(wait)) > 0) {
    wait = 0;
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT:
        connected_ = true;
        out.push_back(TransportEvent{TransportEvent::Type::Connected, 0, {}, {}});
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        out.push_back(TransportEvent{TransportEvent::Type::Disconnected, 0, {}, {}});
        Release();
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        TransportEvent e;
        e.type = TransportEvent::Type::Received;
        e.channel = ev.channelID == 1 ? Channel::Unreliable : Channel::Reliable;
        // The bytes are copied because the packet is destroyed below.
        e.bytes.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
        out.push_back(std::move(e));
        enet_packet_destroy(ev.packet);
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  if (host_ && Silent()) {
    enet_peer_reset(peer_);
    out.push_back(TransportEvent{TransportEvent::Type::Disconnected, 0, {}, {}});
    Release();
  }
}

bool EnetClientTransport::Silent() {
  const enet_uint32 now = enet_time_get();
  // The host has this one peer, and both ends ping while idle: a live server sends
  // something every half second or so.
  if (host_->totalReceivedPackets != packetsSeen_) {
    packetsSeen_ = host_->totalReceivedPackets;
    heardAt_ = now;
  }
  // Unsigned subtraction survives the clock's wrap: heard at 4294967000 and now 2704 gives 3000.
  return now - heardAt_ >= timeoutMs_;
}

void EnetClientTransport::Send(Channel channel, std::span<const uint8_t> bytes) {
  if (!peer_ || !connected_) return;
  // Without the fragment flag, ENet would send an unreliable packet too big for one datagram
  // reliably.
  enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE
                                                   : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (!packet) return;
  // ENet owns the packet only when the send succeeds.
  if (enet_peer_send(peer_, static_cast<enet_uint8>(channel), packet) < 0)
    enet_packet_destroy(packet);
}

void EnetClientTransport::Flush() {
  if (host_) enet_host_flush(host_);
}

double EnetClientTransport::NowSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace hollow::net

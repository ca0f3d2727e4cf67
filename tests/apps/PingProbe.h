#pragma once
// A probe client on loopback that pings a room service and reads each answer as it
// arrives: what the service itself adds to a round trip.

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <variant>
#include <vector>

#include "platform/net/EnetClientTransport.h"
#include "platform/net/RoomConnection.h"

namespace hollow::test {

/// Round trips in milliseconds of `count` pings, `gapMs` apart, to the service on
/// `port`; fewer when it stopped answering, none when it could not be reached.
inline std::vector<double> ProbePings(uint16_t port, int count, int gapMs) {
  using Clock = std::chrono::steady_clock;
  net::RoomConnection conn(std::make_unique<net::EnetClientTransport>("127.0.0.1", port));
  std::vector<double> pings;
  if (!conn.Connect("1.0", "Probe")) return pings;
  auto pump = [&](double seconds, auto&& done) {
    Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(seconds));
    while (Clock::now() < until && !done()) {
      conn.Flush();
      conn.Poll(1);
      net::NetEvent e;
      while (conn.NextEvent(e))
        if (auto* ping = std::get_if<net::PingResultEvent>(&e)) pings.push_back(ping->roundTripMs);
    }
  };
  pump(5, [&] { return conn.connected(); });
  for (int i = 0; i < count && conn.connected(); ++i) {
    size_t had = pings.size();
    conn.Ping();
    pump(2, [&] { return pings.size() > had; });
    std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
  }
  conn.Disconnect();
  return pings;
}

}  // namespace hollow::test

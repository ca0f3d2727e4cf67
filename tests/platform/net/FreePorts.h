#pragma once
// Ports nobody uses right now, for tests that start real servers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace hollow::test {

/// A port of `type` (SOCK_STREAM, SOCK_DGRAM) nobody uses right now; 0 when none could
/// be had.
inline int FreePort(int type) {
  int s = socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  const bool ok = s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0;
  if (s >= 0) close(s);
  return ok ? ntohs(a.sin_port) : 0;
}
inline int FreeTcpPort() {
  return FreePort(SOCK_STREAM);
}
inline int FreeUdpPort() {
  return FreePort(SOCK_DGRAM);
}
/// A first UDP port P with P..P+count-1 all free right now (0 when none was found): a
/// server with shards listens on consecutive ports, and two lone picks may be neighbours.
inline int FreeUdpPorts(int count) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int base = FreeUdpPort();
    if (base <= 0 || base + count > 65536) continue;
    std::vector<int> held;
    for (int i = 0; i < count; ++i) {
      int s = socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(base + i));
      if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        held.push_back(s);
      } else {
        if (s >= 0) close(s);
        break;
      }
    }
    const bool all = static_cast<int>(held.size()) == count;
    for (int s : held) close(s);
    if (all) return base;
  }
  return 0;
}

}  // namespace hollow::test

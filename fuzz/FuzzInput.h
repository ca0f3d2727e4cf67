#pragma once
// The record format the service fuzzer reads, shared with the seed writer. Every record
// is [op: u8] [arg: u8], then:
//   op % 4 == 0: [length: u16 little-endian] [bytes] — a message from peer `arg`
//   op % 4 == 1: peer `arg` disconnects and connects again (with a new id)
//   op % 4 == 2: the clock moves `arg` tenths of a second
//   op % 4 == 3: peer `arg` says hello and creates room "r" (odd id) or joins it (even id)
// Peers are indexes 0..kPeers-1, taken modulo kPeers; they start with ids 1..kPeers.

#include <cstdint>
#include <vector>

namespace hollow::net::fuzz {

inline constexpr int kPeers = 4;

inline void AppendFrame(std::vector<uint8_t>& out, uint8_t peer,
                        const std::vector<uint8_t>& bytes) {
  out.push_back(0);
  out.push_back(peer);
  out.push_back(static_cast<uint8_t>(bytes.size()));
  out.push_back(static_cast<uint8_t>(bytes.size() >> 8));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace hollow::net::fuzz

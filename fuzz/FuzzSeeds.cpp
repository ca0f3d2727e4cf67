// Writes a starting corpus: one frame of every client message for the protocol fuzzer,
// and a room session of them for the service fuzzer.
//   fuzz_seeds DIR   (writes DIR/protocol/* and DIR/service/*)

#include <filesystem>
#include <fstream>
#include <iostream>

#include "FuzzInput.h"
#include "platform/net/Protocol.h"

using namespace hollow;
using namespace hollow::net;

namespace {

void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // Binary mode matters: on Windows, text mode would put a carriage return before every 0x0A byte
  // and spoil the frame.
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_seeds DIR\n";
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir / "protocol");
  std::filesystem::create_directories(dir / "service");
  // One table mixing a bool, an int, a vector and a list that holds values itself. CreateRoom,
  // JoinRoom and SetProperties below all carry it, so nested values appear in several seeds.
  PropertyTable props{{"isReady", Value(true)},
                      {"mode", Value(int32_t{1})},
                      {"pos", Value(Vec3{1, 2, 3})},
                      {"list", Value(ValueList{Value(1.5f), Value("t")})}};
  std::vector<Message> messages = {
      msg::Hello{"1.0", "Ayla"},
      msg::JoinLobby{},
      msg::CreateRoom{"r2", RoomOptions{4, true, true, props, {"mode"}}, props},
      msg::JoinRoom{"r", "pw", props},
      msg::LeaveRoom{},
      msg::SetNickname{"Bora"},
      msg::SetProperties{kSelfTarget, props},
      msg::SetProperties{kRoomTarget, {{"password", Value("x")}}},
      msg::Rpc{5, "Interact", {Value(int32_t{1001})}, RpcTarget::AllBuffered},
      msg::Spawn{"Player", Vec3{}, Quat{1, 0, 0, 0}, {1001, 1002}, false},
      msg::Spawn{"Enemy", Vec3{}, Quat{1, 0, 0, 0}, {500}, true},
      msg::Destroy{1001},
      msg::RemoveRpcs{5},
      msg::SetScene{2},
      msg::Serialize{1001, {Value(Vec3{1, 2, 3}), Value(Quat{1, 0, 0, 0})}},
      msg::Ping{1, 2},
  };
  std::vector<uint8_t> session;
  // The pairs are op 3 records. Index 0 starts with id 1, which is odd and so creates; index 1 has
  // id 2, which is even and so joins. The create has to come first for the room to be there.
  session.insert(session.end(), {3, 0, 3, 1});  // peer 0 creates "r", peer 1 joins it
  int n = 0;
  for (const auto& m : messages) {
    std::vector<uint8_t> frame;
    std::string error;
    // A message that cannot be encoded ends the run with 1; seeds written before it stay on disk,
    // but the session file is not written.
    if (!Encode(m, frame, error)) {
      std::cerr << "fuzz_seeds: " << error << "\n";
      return 1;
    }
    Write(dir / "protocol" / ("seed-" + std::to_string(n++)), frame);
    // n has already moved on in the line above, so seed-0 goes to peer 1, seed-1 to peer 0, and so
    // on in turn.
    fuzz::AppendFrame(session, static_cast<uint8_t>(n % 2), frame);
  }
  Write(dir / "service" / "seed-session", session);
  return 0;
}

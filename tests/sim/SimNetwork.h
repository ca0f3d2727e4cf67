#pragma once
// The multi-client harness: a room service and N client Worlds on the memory
// transport, with one shared clock. Each step runs every World one frame, then
// moves the clock and lets the service answer.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/net/MemoryHub.h"
#include "platform/net/NetClient.h"
#include "platform/net/ServiceHost.h"

namespace hollow::sim {

/// A content folder of a test's own, removed with it.
class TempContent {
 public:
  TempContent() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "hollow-sim-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
  }
  ~TempContent() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempContent(const TempContent&) = delete;
  TempContent& operator=(const TempContent&) = delete;
  void Write(const std::string& relative, const std::string& text) const {
    std::filesystem::path p = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class SimNetwork {
 public:
  /// `contentDir` empty: the game's own content.
  explicit SimNetwork(int clients, std::string contentDir = {}, net::MemoryLinkOptions link = {},
                      net::ServiceConfig config = Config())
      : hub_(link), host_(hub_.Listen(), config, &serviceLog_) {
    for (int i = 0; i < clients; ++i) {
      auto w = std::make_unique<World>(WorldOptions{"client" + std::to_string(i), contentDir, ""});
      auto& c = net::NetClient::Of(*w);
      c.sendRate = 0;  // flush every frame: the harness sets the pace
      c.serializationRate = 50;
      c.automaticallySyncScene = true;
      c.SetTransportFactory([this] { return hub_.NewClient(); });
      c.SetNickname("player" + std::to_string(i));
      worlds_.push_back(std::move(w));
    }
  }

  static net::ServiceConfig Config() {
    net::ServiceConfig c;
    c.limits.lobbyUpdateInterval = 0;
    return c;
  }

  int size() const { return static_cast<int>(worlds_.size()); }
  World& world(int i) { return *worlds_.at(i); }
  net::NetClient& client(int i) { return net::NetClient::Of(world(i)); }
  net::RoomService& service() { return host_.service(); }
  net::MemoryHub& hub() { return hub_; }
  Log& serviceLog() { return serviceLog_; }

  /// Runs `frames` frames of `dt` seconds on every World, the service answering after each.
  void Step(int frames = 1, float dt = 0.02f) {
    for (int f = 0; f < frames; ++f) {
      for (auto& w : worlds_) w->Step(dt);
      hub_.Advance(dt);
      host_.Pump(0);
    }
  }
  /// Steps until `done` holds or `seconds` of game time have passed; true when it held.
  bool StepUntil(const std::function<bool()>& done, float seconds = 5, float dt = 0.02f) {
    for (float t = 0; t < seconds; t += dt) {
      if (done()) return true;
      Step(1, dt);
    }
    return done();
  }

  bool Connect(int i) {
    if (!client(i).ConnectUsingSettings()) return false;
    return StepUntil([&] { return client(i).isConnected(); });
  }
  bool CreateRoom(int i, const std::string& name, net::RoomOptions options = {}) {
    if (!client(i).isConnected() && !Connect(i)) return false;
    if (!client(i).CreateRoom(name, std::move(options))) return false;
    return StepUntil([&] { return client(i).inRoom(); });
  }
  bool Join(int i, const std::string& name, const std::string& password = {}) {
    if (!client(i).isConnected() && !Connect(i)) return false;
    if (!client(i).JoinRoom(name, password)) return false;
    return StepUntil([&] { return client(i).inRoom(); });
  }

 private:
  Log serviceLog_;
  net::MemoryHub hub_;
  net::ServiceHost host_;
  std::vector<std::unique_ptr<World>> worlds_;
};

}  // namespace hollow::sim

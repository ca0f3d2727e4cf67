#pragma once
// A headless offline practice game, as `hollow --headless --offline` starts one: a
// one-player local room in practice mode (no monster), then the map's scene.

#include <string_view>

#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/net/NetClient.h"

namespace hollow::sim {

/// Opens the room "practice" for "Ayla" in room mode `mode` and starts loading `scene`;
/// false when the room could not be made.
inline bool StartPractice(World& world, std::string_view scene, int mode = 3) {
  net::NetClient& c = net::NetClient::Of(world);
  c.SetNickname("Ayla");
  c.SetOfflineMode(true);
  net::RoomOptions options;
  options.maxPlayers = 1;
  options.customProperties = {{"map", Value(0)},
                              {"password", Value("")},
                              {"private", Value(false)},
                              {"GameStarted", Value(false)},
                              {"mode", Value(mode)}};
  if (!c.CreateRoom("practice", std::move(options))) return false;
  c.LoadLevel(world.scenes().IndexOf(scene));
  return true;
}

}  // namespace hollow::sim

// The game client. Headless: `hollow --headless --scene NAME --seconds S` loads a
// scene and runs S seconds of game time as fast as the machine allows.
// `hollow --headless --offline --map ID --mode M --seconds S` starts an offline
// practice game instead: a local one-player room, then the map's scene.
// Without --headless it opens a window on the menu (or --scene NAME) and runs in
// real time until the window closes (or for --seconds S); with --screenshot FILE it
// renders S seconds of the scene in a hidden window and writes the last frame.

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lobby/MapData.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/DataDir.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/nav/NavWorld.h"
#include "platform/net/NetClient.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/UISystem.h"
#include "session/vocabulary.h"
#include "tools/ScriptedInput.h"
#include "ui/LoadLevel.h"

namespace {

struct Options {
  bool headless = false;
  std::string dataDir;
  std::string scene;
  double seconds = 0;
  bool offline = false;
  std::string input;            // scripted input for a headless run; empty: none
  std::optional<int32_t> map;   // identifier in the map catalogue
  std::optional<int32_t> mode;  // the room's "mode", 0..3
};

int Usage(const std::string& why) {
  std::fprintf(stderr, "hollow: %s\n", why.c_str());
  std::fprintf(stderr,
               "usage: hollow --headless (--scene NAME | --offline --map ID --mode 0..3) "
               "--seconds S [--input FILE] [--data-dir DIR]\n"
               "       hollow [--scene NAME] [--fullscreen] [--size WxH] [--seconds S "
               "[--screenshot FILE.png]] [--data-dir DIR]\n");
  return 2;
}

bool ParseSeconds(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && *end == '\0' && end != text && std::isfinite(out) && out >= 0 && out <= 86400;
}

bool ParseInt(const char* text, int32_t lo, int32_t hi, int32_t& out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (errno != 0 || !end || *end != '\0' || end == text || v < lo || v > hi) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// What the offline form's start button does: a local room for one player, then the
// map's scene.
void StartOfflineGame(hollow::World& world, const hollow::Map& map, int32_t mode) {
  namespace keys = hollow::session::keys;
  auto& client = hollow::net::NetClient::Of(world);
  if (client.isConnected()) client.Disconnect();
  client.SetOfflineMode(true);
  // Nobody reads these in an offline room; a placeholder keeps all five keys present.
  const std::string placeholder = "x";
  hollow::net::RoomOptions options;
  options.maxPlayers = 1;
  options.customProperties = {{std::string(keys::map), hollow::Value(map.m_MapSceneID)},
                              {std::string(keys::privateRoom), hollow::Value(placeholder)},
                              {std::string(keys::password), hollow::Value(placeholder)},
                              {std::string(keys::GameStarted), hollow::Value(false)},
                              {std::string(keys::mode), hollow::Value(mode)}};
  for (std::string_view key : hollow::session::kLobbyKeys) options.lobbyKeys.emplace_back(key);
  client.CreateRoom("roomlocaloffline", std::move(options));
  client.LoadLevel(map.m_MapSceneID);
  hollow::session::SetLocalPlayerProperty(client, keys::isReady, false);
}

// ---- the windowed client

struct WindowedOptions {
  bool fullScreen = false;
  int width = 1280;  // pixels
  int height = 720;
  std::string screenshot;  // PNG written after --seconds; empty: none
  bool used() const { return fullScreen || width != 1280 || height != 720 || !screenshot.empty(); }
};

// "WIDTHxHEIGHT", each 1..16384.
bool ParseSize(std::string_view text, int& width, int& height) {
  size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  int32_t w = 0, h = 0;
  std::string a(text.substr(0, x)), b(text.substr(x + 1));
  if (!ParseInt(a.c_str(), 1, 16384, w) || !ParseInt(b.c_str(), 1, 16384, h)) return false;
  width = w;
  height = h;
  return true;
}

bool Given(int argc, char** argv, std::string_view flag) {
  for (int i = 1; i < argc; ++i)
    if (flag == argv[i]) return true;
  return false;
}

// The services every World of the game has from the start, its log printed to
// stderr. A navigation bake is
// kept in the data folder, so a map bakes once per change of its geometry.
void SetUpWorld(hollow::World& world, bool sound) {
  auto print = [](const hollow::LogEntry& e) {
    if (e.level == hollow::LogLevel::Info) {
      std::fprintf(stderr, "%s\n", e.text.c_str());
    } else {
      std::fprintf(stderr, "%s: %s\n", hollow::LevelName(e.level), e.text.c_str());
    }
  };
  for (const auto& e : world.log().entries()) print(e);  // written while opening
  world.log().SetSink(print);
  hollow::PhysicsWorld::Of(world);
  hollow::net::NetClient::Of(world);
  hollow::UISystem::Of(world);
  std::filesystem::path data = hollow::DataDir(world.log());
  auto& nav = hollow::NavWorld::Of(world);
  if (!data.empty()) nav.SetCacheDir(data / "navcache");
  auto& audio = hollow::AudioSystem::Of(world);
  if (sound) audio.OpenSdlDevice();
}

// Opens the window first: without a display nothing else is touched.
int RunWindowed(const Options& opt, const WindowedOptions& win, bool secondsGiven) {
  if (opt.offline || opt.map || opt.mode || !opt.input.empty())
    return Usage("--offline, --map, --mode and --input run with --headless");
  if (!win.screenshot.empty() && !secondsGiven)
    return Usage("--screenshot needs --seconds S: how long to run before the picture");

  hollow::WindowOptions options;
  options.width = win.width;
  options.height = win.height;
  options.fullScreen = win.fullScreen;
  options.hidden = !win.screenshot.empty();
  std::string error;
  std::unique_ptr<hollow::Window> window = hollow::Window::Open(options, &error);
  if (!window) {
    std::fprintf(stderr, "hollow: %s\n", error.c_str());
    return 2;
  }

  if (!opt.dataDir.empty()) setenv("HOLLOW_DATA_DIR", opt.dataDir.c_str(), 1);
  hollow::World world({"hollow", "", "default"});
  SetUpWorld(world, win.screenshot.empty());
  auto& renderer = world.AddSystem<hollow::Renderer>(world, *window);
  const std::string scene = opt.scene.empty() ? "Menu" : opt.scene;
  if (world.scenes().IndexOf(scene) < 0)
    return Usage("no scene named \"" + scene + "\" in content/scenes.json");
  if (!world.scenes().LoadScene(scene)) return Usage("scene \"" + scene + "\" is broken");

  world.Step(0);  // activates the scene
  if (!win.screenshot.empty()) {
    // Fixed frames, as headless, so the same run always makes the same picture.
    const float frame = 1.0f / 60;
    while (world.time().time + 1e-9 < opt.seconds &&
           world.time().realtimeSinceStartup < opt.seconds + 600) {
      window->PumpEvents(world.input());
      world.Step(frame);
    }
    world.Quit();
    if (!renderer.Screenshot(win.screenshot, &error)) {
      std::fprintf(stderr, "hollow: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }

  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  while (!window->closeRequested() && !hollow::LoadLevel::quitRequested(world)) {
    window->PumpEvents(world.input());
    Clock::time_point now = Clock::now();
    world.Step(std::chrono::duration<float>(now - last).count());
    last = now;
    if (secondsGiven && world.time().realtimeSinceStartup >= opt.seconds) break;
  }
  world.Quit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  WindowedOptions win;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--headless") {
      opt.headless = true;
    } else if (a == "--data-dir") {
      const char* v = value();
      if (!v || !*v) return Usage("--data-dir needs a folder");
      opt.dataDir = v;
    } else if (a == "--scene") {
      const char* v = value();
      if (!v) return Usage("--scene needs a scene name");
      opt.scene = v;
    } else if (a == "--offline") {
      opt.offline = true;
    } else if (a == "--map") {
      const char* v = value();
      int32_t id = 0;
      if (!v || !ParseInt(v, INT32_MIN, INT32_MAX, id))
        return Usage("--map needs a map identifier (a whole number)");
      opt.map = id;
    } else if (a == "--mode") {
      const char* v = value();
      int32_t m = 0;
      if (!v || !ParseInt(v, 0, 3, m)) return Usage("--mode needs a mode from 0 to 3");
      opt.mode = m;
    } else if (a == "--seconds") {
      const char* v = value();
      if (!v || !ParseSeconds(v, opt.seconds))
        return Usage("--seconds needs a number of seconds from 0 to 86400");
    } else if (a == "--input") {
      const char* v = value();
      if (!v || !*v) return Usage("--input needs a file of scripted input");
      opt.input = v;
    } else if (a == "--fullscreen") {
      win.fullScreen = true;
    } else if (a == "--size") {
      const char* v = value();
      if (!v || !ParseSize(v, win.width, win.height))
        return Usage("--size needs WIDTHxHEIGHT in pixels, e.g. 1280x720");
    } else if (a == "--screenshot") {
      const char* v = value();
      if (!v || !*v) return Usage("--screenshot needs a file name");
      win.screenshot = v;
    } else {
      return Usage("unknown argument " + std::string(a));
    }
  }
  if (!opt.headless) return RunWindowed(opt, win, Given(argc, argv, "--seconds"));
  if (win.used())
    return Usage("--fullscreen, --size and --screenshot need a window; drop --headless");
  if (opt.offline) {
    if (!opt.scene.empty()) return Usage("--offline loads its map's scene; drop --scene");
    if (!opt.map) return Usage("--offline needs --map ID");
    if (!opt.mode) return Usage("--offline needs --mode 0..3");
  } else {
    if (opt.map || opt.mode) return Usage("--map and --mode need --offline");
    if (opt.scene.empty()) return Usage("--headless needs --scene NAME");
  }

  std::vector<hollow::ScriptedCommand> script;
  if (!opt.input.empty()) {
    std::string error;
    auto commands = hollow::ScriptedInput::ParseFile(opt.input, error);
    if (!commands) return Usage(opt.input + ": " + error);
    script = std::move(*commands);
  }

  if (!opt.dataDir.empty()) setenv("HOLLOW_DATA_DIR", opt.dataDir.c_str(), 1);
  hollow::World world({"hollow", "", "default"});
  SetUpWorld(world, false);
  if (opt.offline) {
    std::string error;
    auto maps = hollow::MapData::Load(world.scenes().ContentPath("scenes.json"),
                                      "content/scenes.json", error);
    if (!maps) return Usage(error);
    const hollow::Map* map = nullptr;
    for (const hollow::Map& m : maps->Data)
      if (m.m_MapID == *opt.map) {
        map = &m;
        break;
      }
    if (!map)
      return Usage("no map with identifier " + std::to_string(*opt.map) +
                   " in the map catalogue (content/scenes.json)");
    if (world.scenes().NameOf(map->m_MapSceneID).empty())
      return Usage("map " + std::to_string(*opt.map) + " names scene index " +
                   std::to_string(map->m_MapSceneID) + ", which content/scenes.json does not have");
    StartOfflineGame(world, *map, *opt.mode);
    if (world.scenes().activeSceneIndex() != map->m_MapSceneID && !world.scenes().loading())
      return Usage("the scene of map " + std::to_string(*opt.map) + " is broken");
  } else {
    if (world.scenes().IndexOf(opt.scene) < 0)
      return Usage("no scene named \"" + opt.scene + "\" in content/scenes.json");
    if (!world.scenes().LoadScene(opt.scene)) return Usage("scene \"" + opt.scene + "\" is broken");
  }

  if (!opt.input.empty()) hollow::ScriptedInput::Attach(world, std::move(script));

  // Fixed frames of 1/60 s until the game time is reached (or the real time, when
  // the game pauses its clock).
  const float frame = 1.0f / 60;
  world.Step(0);  // activates the scene
  while (world.time().time + 1e-9 < opt.seconds &&
         world.time().realtimeSinceStartup < opt.seconds + 600)
    world.Step(frame);
  if (!opt.input.empty())
    for (const std::string& line : hollow::ScriptedInput::Report(world))
      std::printf("%s\n", line.c_str());
  world.Quit();
  return 0;
}

/*
 * Starts a game in a World and drives its frames, either as fixed steps or at the pace of the
 * clock. The two static entry points read the scripted input first, then build the World and the
 * runner, start a scene or an offline room, attach the script, run the frames and print the
 * script's report before the World quits. Both frame loops begin with a step of zero length and
 * ask StandardInputDone on each turn, which is also what reads new commands in. Failures travel
 * back as false or an empty optional with the reason in `error`, and the entry points turn them
 * into an exit status.
 */
#include "tools/GameRunner.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "lobby/NetworkServer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/ArgParser.h"
#include "platform/engine/DataDir.h"
#include "platform/engine/SceneManager.h"
#include "platform/nav/NavWorld.h"
#include "platform/net/NetClient.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UISystem.h"
#include "session/vocabulary.h"
#include "tools/DayEndReport.h"
#include "tools/ScriptedInput.h"
#include "ui/LoadLevel.h"

namespace hollow {
namespace {

// The build list as messages name it; FindMap opens the file through the scene manager's
// ContentPath, not through this text.
constexpr const char* kBuildList = "content/scenes.json";
constexpr float kFrame = 1.0f / 60;

// The World every run of the game has: its stored settings in the data folder.
WorldOptions GameWorld() {
  return {"hollow", "", "default"};
}

// The commands of the file at `path` (none when it is empty); read before the World
// opens, so a bad file touches nothing.
std::optional<std::vector<ScriptedCommand>> ReadInput(const std::string& path, std::string& error) {
  // "-" gives an empty list too: its commands come later, through PollStandardInput.
  if (path.empty() || path == "-") return std::vector<ScriptedCommand>{};
  auto commands = ScriptedInput::ParseFile(path, error);
  if (!commands) error = path + ": " + error;
  return commands;
}

}  // namespace

GameRunner::GameRunner(World& world, bool sound) : world_(world) {
  auto print = [](const LogEntry& e) {
    if (e.level == LogLevel::Info) {
      std::fprintf(stderr, "%s\n", e.text.c_str());
    } else {
      std::fprintf(stderr, "%s: %s\n", LevelName(e.level), e.text.c_str());
    }
  };
  // The sink is set only after this loop, so what the World logged while opening is printed once,
  // ahead of everything that follows.
  for (const auto& e : world.log().entries()) print(e);  // written while opening
  world.log().SetSink(print);
  PhysicsWorld::Of(world);
  net::NetClient::Of(world);
  UISystem::Of(world);
  std::filesystem::path data = DataDir(world.log());
  auto& nav = NavWorld::Of(world);
  // Without a data folder the navigation keeps whatever cache setting it has, and the run goes on.
  if (!data.empty()) nav.SetCacheDir(data / "navcache");
  auto& audio = AudioSystem::Of(world);
  if (sound) audio.OpenSdlDevice();
}

// The name is tried before the number, so a scene that is itself called "1" wins over build index
// 1. With three scenes listed, "7" is read as a number and refused with "it lists 0 to 2".
bool GameRunner::LoadScene(std::string_view scene, std::string& error) {
  SceneManager& scenes = world_.scenes();
  int index = scenes.IndexOf(scene);
  if (index < 0) {
    std::optional<int64_t> number = ArgParser::ReadInt(scene, INT32_MIN, INT32_MAX);
    if (!number) {
      error = "no scene named \"" + std::string(scene) + "\" in " + kBuildList;
      return false;
    }
    if (*number < 0 || *number >= scenes.sceneCount()) {
      error = "no scene with build index " + std::string(scene) + " in " + kBuildList +
              (scenes.sceneCount() > 0
                   ? " (it lists 0 to " + std::to_string(scenes.sceneCount() - 1) + ")"
                   : " (it lists none)");
      return false;
    }
    // The check against the scene count has bounded the number, so narrowing it to int loses
    // nothing.
    index = static_cast<int>(*number);
  }
  if (!scenes.LoadScene(index)) {
    error = "scene \"" + scenes.NameOf(index) + "\" is broken";
    return false;
  }
  return true;
}

// The first entry with the identifier decides. If its scene index has no name in the build list
// the search ends with an error, and no later entry of the same identifier is tried.
std::optional<Map> GameRunner::FindMap(int32_t id, std::string& error) {
  auto maps = MapData::Load(world_.scenes().ContentPath("scenes.json"), kBuildList, error);
  if (!maps) return std::nullopt;
  for (const Map& m : maps->Data) {
    if (m.m_MapID != id) continue;
    if (world_.scenes().NameOf(m.m_MapSceneID).empty()) {
      error = "map " + std::to_string(id) + " names scene index " + std::to_string(m.m_MapSceneID) +
              ", which " + kBuildList + " does not have";
      return std::nullopt;
    }
    return m;
  }
  error =
      "no map with identifier " + std::to_string(id) + " in the map catalogue (" + kBuildList + ")";
  return std::nullopt;
}

// The map is looked up before the room is opened, so an unknown identifier leaves the client as it
// was.
bool GameRunner::StartOffline(int32_t id, int32_t mode, std::string& error) {
  std::optional<Map> map = FindMap(id, error);
  if (!map) return false;
  auto& client = net::NetClient::Of(world_);
  NetworkServer::OpenOfflineRoom(client, *map, mode);
  // The loading screen's part of the start button: not ready until the scene is in.
  session::SetLocalPlayerProperty(client, session::keys::isReady, false);
  // Opening the room is expected to bring the map's scene in. If that scene is neither active nor
  // still loading by now, it will not come, and the start has failed.
  if (world_.scenes().activeSceneIndex() != map->m_MapSceneID && !world_.scenes().loading()) {
    error = "the scene of map " + std::to_string(id) + " is broken";
    return false;
  }
  return true;
}

// An offline map takes precedence over a scene name, and with neither given the run begins at
// "Menu".
bool GameRunner::Start(const GameRunOptions& options, std::string& error) {
  if (options.offlineMap) return StartOffline(*options.offlineMap, options.mode, error);
  return LoadScene(options.scene.empty() ? "Menu" : options.scene, error);
}

// A client that is still connecting counts as online as well; only offline mode and Disconnected
// do not. RunFixed asks again on each frame, so pacing sets in or ends as the connection changes.
bool GameRunner::Online() const {
  const auto& client = net::NetClient::Of(world_);
  return !client.offlineMode() && client.state() != net::ConnectionState::Disconnected;
}

void GameRunner::RunFixed(double seconds, Window* window) {
  world_.Step(0);  // activates what was loaded
  const double realLimit = world_.time().realtimeSinceStartup + seconds + 600;
  const float frame = maxFps_ > 0 ? 1.0f / static_cast<float>(maxFps_) : kFrame;
  // Game seconds; a paused game (time scale 0) holds its clock, and its frames count.
  double ran = 0;
  using Clock = std::chrono::steady_clock;
  Clock::time_point due = Clock::now();
  // The small tolerance keeps rounding from adding a frame: sixty steps of 1/60 s may add up to a
  // hair under 1. With `seconds` at 0 no frame runs beyond the step of zero length above.
  while (ran + 1e-9 < seconds && world_.time().realtimeSinceStartup < realLimit) {
    if (window && window->closeRequested()) break;
    if (StandardInputDone()) break;
    if (paced_ || maxFps_ > 0 || Online()) {
      // At most one frame per frame of real time; a slow frame (a scene loading) is not
      // made up for by a burst, which would run the game ahead of the other players.
      due = std::max(
          due + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frame)),
          Clock::now());
      std::this_thread::sleep_until(due);
    }
    if (window) window->PumpEvents(world_.input());
    const double before = world_.time().time;
    world_.Step(frame);
    // Measured from the World's clock rather than assumed to be `frame`, so that `seconds` stays
    // game time at other time scales too.
    ran += world_.time().timeScale > 0 ? world_.time().time - before : frame;
  }
}

// PollStandardInput uses the World's script without a null check, so one must be attached before
// the first poll. An existing script is kept, along with its commands.
void GameRunner::ReadStandardInput() {
  stdin_ = stdinOpen_ = true;
  if (!world_.system<ScriptedInput>()) ScriptedInput::Attach(world_, {});
}

// Polls first and judges afterwards, so commands that arrive together with the closing still run
// before the loop ends. Once closed, standard input is not read again.
bool GameRunner::StandardInputDone() {
  if (!stdin_) return false;
  if (stdinOpen_) stdinOpen_ = PollStandardInput();
  auto* script = world_.system<ScriptedInput>();
  return !stdinOpen_ && (!script || script->finished());
}

bool GameRunner::PollStandardInput() {
  for (;;) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    // A timeout of 0 makes this a question, not a wait: with nothing to read the frame goes on at
    // once.
    if (poll(&fd, 1, 0) <= 0) return true;
    char buf[4096];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) return false;
    stdinLine_.append(buf, static_cast<size_t>(n));
    size_t end = stdinLine_.rfind('\n');
    // Only whole lines are parsed. From "0 log a\n1 lo" the first line is taken and "1 lo" stays
    // in stdinLine_ until the rest of it arrives.
    if (end == std::string::npos) continue;
    std::string error;
    auto commands = ScriptedInput::Parse(std::string_view(stdinLine_).substr(0, end), error);
    stdinLine_.erase(0, end + 1);
    if (!commands) {
      world_.log().Warning("standard input: " + error + "; those lines are skipped");
      continue;
    }
    world_.system<ScriptedInput>()->Append(std::move(*commands));
  }
}

void GameRunner::RunRealtime(Window& window, std::optional<double> seconds) {
  world_.Step(0);
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  // The shortest time between two frames: 20 ms at a limit of 50. At zero the sleep below returns
  // at once, as `last` already lies in the past.
  const auto least = maxFps_ > 0 ? std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(1.0 / maxFps_))
                                 : Clock::duration::zero();
  while (!window.closeRequested() && !LoadLevel::quitRequested(world_)) {
    if (StandardInputDone()) break;
    std::this_thread::sleep_until(last + least);
    window.PumpEvents(world_.input());
    Clock::time_point now = Clock::now();
    // The step is the real time since the previous one, sleep included, so the game keeps up with
    // the clock whatever the frame rate.
    world_.Step(std::chrono::duration<float>(now - last).count());
    last = now;
    if (seconds && world_.time().realtimeSinceStartup >= *seconds) break;
  }
}

int GameRunner::RunHeadless(const GameRunOptions& options, std::string& error) {
  auto script = ReadInput(options.input, error);
  if (!script) return kBadStart;
  World world(GameWorld());
  GameRunner runner(world, false);
  runner.SetMaxFps(options.maxFps);
  // An offline practice game plays without a room service.
  if (!options.offlineMap) ServerConnection::Install(world, options.server);
  runner.SetPaced(options.server.has_value());
  if (!options.input.empty()) DayEndReport::Install(world);
  if (!runner.Start(options, error)) return kBadStart;
  // Attached after the start, so no command can run before there is a scene or room for it.
  if (!options.input.empty()) ScriptedInput::Attach(world, std::move(*script));
  if (options.input == "-") runner.ReadStandardInput();
  runner.RunFixed(options.seconds.value_or(0));
  if (!options.input.empty())
    for (const std::string& line : ScriptedInput::Report(world)) std::printf("%s\n", line.c_str());
  world.Quit();
  return kDone;
}

int GameRunner::RunWindowed(const GameRunOptions& options, std::string& error) {
  WindowOptions windowOptions = options.window;
  windowOptions.hidden = windowOptions.hidden || !options.screenshot.empty();
  std::unique_ptr<Window> window = Window::Open(windowOptions, &error);
  if (!window) return kBadStart;
  auto script = ReadInput(options.input, error);
  if (!script) return kBadStart;

  // Declared after `window`, so it is destroyed before it: the renderer in this World holds on to
  // the window.
  World world(GameWorld());
  GameRunner runner(world, options.screenshot.empty());
  runner.SetMaxFps(options.maxFps);
  // An offline practice game plays without a room service.
  if (options.screenshot.empty() && !options.offlineMap)
    ServerConnection::Install(world, options.server);
  auto& renderer = world.AddSystem<Renderer>(world, *window);
  if (!options.input.empty()) DayEndReport::Install(world);
  if (!runner.Start(options, error)) return kBadStart;
  if (!options.input.empty()) ScriptedInput::Attach(world, std::move(*script));
  if (options.input == "-") runner.ReadStandardInput();

  int status = kDone;
  if (options.screenshot.empty()) {
    runner.RunRealtime(*window, options.seconds);
  } else {
    // Fixed frames, as headless, so the same run always makes the same picture.
    runner.RunFixed(options.seconds.value_or(0), window.get());
  }
  if (!options.input.empty())
    for (const std::string& line : ScriptedInput::Report(world)) std::printf("%s\n", line.c_str());
  if (!options.screenshot.empty() && !renderer.Screenshot(options.screenshot, &error))
    status = kFailed;
  world.Quit();
  return status;
}

}  // namespace hollow

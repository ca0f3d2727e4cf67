#pragma once
// Runs the game: a World with the services the game has from the start, a scene of
// the build list or an offline practice game in it, and its frames, fixed (headless:
// as fast as the machine allows, the same every run) or in real time (a window). The
// apps are this plus their arguments; tests and soak runs start the game the same way.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lobby/MapData.h"
#include "lobby/ServerConnection.h"
#include "platform/engine/World.h"
#include "platform/render/Window.h"

namespace hollow {

/// What one run starts and for how long.
struct GameRunOptions {
  /// A scene of the build list, by name ("Menu") or build index ("1"). Empty in a window:
  /// the menu.
  std::string scene;
  /// Instead of a scene: an offline practice game on the map of this identifier.
  std::optional<int32_t> offlineMap;
  int32_t mode = 0;  ///< the offline room's "mode", 0..3
  /// Game seconds of fixed frames (headless, screenshots); real seconds in a window,
  /// where none means until the window closes.
  std::optional<double> seconds;
  /// A file of scripted input; empty: none. Its report is printed at the end, and a
  /// line at each day's end (DayEndReport). "-" reads
  /// the commands from standard input as they come, their times counting from their
  /// arrival; the run then also ends once standard input is closed and all has run.
  std::string input;
  /// The room service to connect to. Without one the game goes where ServerConnection
  /// says (the service on this machine, started if need be).
  std::optional<ServerAddress> server;
  /// At most this many frames a second; 0: no limit. Fixed frames are then 1/maxFps s
  /// long and keep to the real clock.
  int maxFps = 0;
  WindowOptions window;
  std::string screenshot;  ///< a PNG of the last frame, after `seconds` in a hidden window
};

class GameRunner {
 public:
  /// Exit statuses of the runs.
  static constexpr int kDone = 0;
  static constexpr int kFailed = 1;    ///< it ran, but its result could not be written
  static constexpr int kBadStart = 2;  ///< nothing ran; `error` says why

  /// A run without a window: the log on stderr, and with scripted input the report of
  /// the local character on stdout.
  static int RunHeadless(const GameRunOptions& options, std::string& error);
  /// A run in a window. The window opens first, so without a display nothing else is
  /// touched. With a screenshot, fixed frames as headless, then the picture. Scripted
  /// input and its report as headless.
  static int RunWindowed(const GameRunOptions& options, std::string& error);

  /// Sets `world` up: its log printed to stderr, physics, network, screen, navigation
  /// (its bakes kept in the data folder, so a map bakes once per change of its
  /// geometry) and sound, with a device only when `sound`.
  GameRunner(World& world, bool sound);

  /// Loads a scene of the build list by name or build index; false with `error` when
  /// there is no such scene or it is broken.
  bool LoadScene(std::string_view scene, std::string& error);
  /// The map of identifier `id` in the catalogue of content/scenes.json, its scene
  /// checked against the build list.
  std::optional<Map> FindMap(int32_t id, std::string& error);
  /// Begins an offline practice game on the map of identifier `id` in `mode`, as the
  /// menu's offline form does.
  bool StartOffline(int32_t id, int32_t mode, std::string& error);

  /// Fixed frames of 1/60 s for `seconds` more of game time, the frames of a pause (time
  /// scale 0) counted as they pass; the game may hold its clock, so it stops anyway after
  /// `seconds` + 600 s of real time. Pumps `window`'s events when there is one, and stops
  /// when it is asked to close.
  void RunFixed(double seconds, Window* window = nullptr);
  /// Keeps fixed frames from running ahead of the real clock: online, the service and
  /// the other players live in real time.
  void SetPaced(bool paced) { paced_ = paced; }
  /// Holds the frames to at most `fps` a second (0: no limit); fixed frames become
  /// 1/fps s long and keep to the real clock.
  void SetMaxFps(int fps) { maxFps_ = fps; }
  /// Feeds the commands that arrive on standard input into the World's scripted input.
  void ReadStandardInput();
  /// Frames of real time until `window` is asked to close or, when given, `seconds` of
  /// real time have passed since the World started (or standard input, when it feeds the
  /// commands, is closed and all has run).
  void RunRealtime(Window& window, std::optional<double> seconds);

 private:
  bool Start(const GameRunOptions& options, std::string& error);

  /// Reads what standard input holds now; false once it is closed.
  bool PollStandardInput();
  /// With commands from standard input: reads what came, and true once it is closed and
  /// every command has run. False without them.
  bool StandardInputDone();

  /// True while the game plays on a room service, which lives in real time.
  bool Online() const;

  World& world_;
  bool paced_ = false;
  int maxFps_ = 0;
  bool stdin_ = false;      // commands come from standard input
  bool stdinOpen_ = false;  // and it is not closed yet
  std::string stdinLine_;   // the start of a line still being typed
};

}  // namespace hollow

// The game client: its arguments, then a run of tools/GameRunner.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "bots/BotMatch.h"
#include "lobby/ServerConnection.h"
#include "platform/engine/ArgParser.h"
#include "tools/GameRunner.h"
#include "tools/MapChecker.h"
#include "tools/UIChecker.h"

namespace {

// The bot and player limits appear here as plain text, and again in the parser's messages, while
// the parser itself uses BotMatch::kMaxBots. A new maximum needs all of them changed.
constexpr const char* kUsage =
    "usage: hollow [--scene SCENE] [--server HOST:PORT] [--fullscreen] [--size WxH] [--seconds S]\n"
    "              [--input FILE] [--data-dir DIR]\n"
    "       hollow --scene SCENE --seconds S --screenshot FILE.png [--size WxH] [--input FILE]\n"
    "              [--data-dir DIR]\n"
    "       hollow [--headless] --offline --map ID --mode 0..3 [--seconds S] [--input FILE]\n"
    "              [--screenshot FILE.png] [--size WxH] [--data-dir DIR]\n"
    "       hollow --headless --scene SCENE --seconds S [--server HOST:PORT] [--input FILE]\n"
    "              [--data-dir DIR]\n"
    "       hollow --check-map MAP [--data-dir DIR]\n"
    "       hollow --check-ui SCENE [--data-dir DIR]\n"
    "       hollow --headless --bots N --map ID --mode 0..3 [--seconds S] [--server HOST:PORT]\n"
    "              [--seed N] [--room NAME [--players N]] [--data-dir DIR]\n"
    "       hollow --help\n"
    "\n"
    "  --scene SCENE      a scene of content/scenes.json, by name or build index (1: Menu);\n"
    "                     a window opens on the menu without it\n"
    "  --headless         no window: fixed frames of 1/60 s as fast as the machine allows,\n"
    "                     the log on stderr\n"
    "  --offline          an offline practice game: --map ID (the map catalogue's identifier)\n"
    "                     in --mode 0..3\n"
    "  --seconds S        game seconds to run headless or before a screenshot; real seconds\n"
    "                     in a window (without it the window runs until it is closed)\n"
    "  --server HOST:PORT the room service to play online on (a hollow-server, or another\n"
    "                     player's game); without it a window hosts one on this machine's\n"
    "                     port 47777 (\"ServerPort\") or joins the one already there, unless\n"
    "                     the settings hold an address (\"ServerAddress\"); a headless run\n"
    "                     with it keeps to the real clock\n"
    "  --input FILE       scripted input (headless or in a window); the local character's\n"
    "                     report is printed at the end; - reads the commands from standard\n"
    "                     input as they come (times count from each line's arrival) and\n"
    "                     the run ends when it closes\n"
    "  --check-map MAP    loads a map scene headless and checks what a match relies on;\n"
    "                     MAP is the scene of a map of content/scenes.json by name\n"
    "                     (House) or the path of a scene file (holding a / or ending in\n"
    "                     .json); prints one line per problem and exits 1 when there is\n"
    "                     any, 0 when none (\"map MAP: no problems\")\n"
    "  --check-ui SCENE   loads a scene headless and, at 16:9, 4:3 and 19.5:9, in every\n"
    "                     screen its panels show, checks that texts fit their rects,\n"
    "                     that controls seen together do not overlap (unless under a\n"
    "                     modal panel) and the one drawn on top takes the clicks, that\n"
    "                     images have art or are flat on purpose and that texts in the\n"
    "                     world are drawn; SCENE as for --check-map, any scene; one line\n"
    "                     per problem (\"ui SCENE: OBJECT: WHAT\"), exits 1 when there is\n"
    "                     any, 0 when none\n"
    "  --bots N           a whole match played by N bots (1 to 4, the first the host) on\n"
    "                     --map ID in --mode 0..3, until it ends or --seconds S of game\n"
    "                     time; prints each day, death and escape step, then the result\n"
    "                     as the last line; with --server each bot is its own connection\n"
    "  --seed N           the bots' match draws its random numbers from N: the same N\n"
    "                     plays the same match again (without --server)\n"
    "  --room NAME        the bots' host opens room NAME, listed, and starts the map once\n"
    "                     --players N (1 to 4, the bots by default) are in it, all ready:\n"
    "                     players of other games join it from their room browser\n"
    "  --screenshot FILE  renders in a hidden window and writes the last frame as PNG\n"
    "  --size WxH         window size in pixels (1280x720)\n"
    "  --fullscreen       fills the display\n"
    "  --data-dir DIR     where stored settings live (else $HOLLOW_DATA_DIR, else\n"
    "                     $XDG_DATA_HOME/hollow or ~/.local/share/hollow)\n"
    "\n"
    "The content is found beside the program (../share/hollow/content once installed);\n"
    "$HOLLOW_CONTENT_DIR overrides it.\n";

// Returns the exit status for a run that could not start, so that a check can report and leave
// main in one statement.
int Fail(const std::string& why) {
  std::fprintf(stderr, "hollow: %s (hollow --help shows the usage)\n", why.c_str());
  return hollow::GameRunner::kBadStart;
}

// "WIDTHxHEIGHT", each 1..16384.
bool ReadSize(std::string_view text, hollow::WindowOptions& window) {
  // Splits at the first lower-case x: "1280x720" gives "1280" and "720". Text without one, such as
  // "1280" or "1280X720", is refused.
  size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  auto w = hollow::ArgParser::ReadInt(text.substr(0, x), 1, 16384);
  auto h = hollow::ArgParser::ReadInt(text.substr(x + 1), 1, 16384);
  // Both numbers are checked before either is stored, so a bad height does not leave the window
  // with a new width and the old height.
  if (!w || !h) return false;
  window.width = static_cast<int>(*w);
  window.height = static_cast<int>(*h);
  return true;
}

// --check-map: one line per problem; 1 with problems, 0 without.
int CheckMap(const std::string& map) {
  std::string error;
  auto problems = hollow::MapChecker::Check(map, error);
  // No result at all means that the check could not be made, which differs from an empty list,
  // where it ran and found nothing. The first exits with kBadStart, the second with 0.
  if (!problems) return Fail(error);
  for (const auto& problem : *problems)
    std::printf("map %s: %s\n", map.c_str(), hollow::MapChecker::Line(problem).c_str());
  if (problems->empty()) std::printf("map %s: no problems\n", map.c_str());
  return problems->empty() ? 0 : 1;
}

// --check-ui: one line per problem; 1 with problems, 0 without.
int CheckUi(const std::string& scene) {
  std::string error;
  auto problems = hollow::UIChecker::Check(scene, error);
  // Must come before the loop, which dereferences the result. As in CheckMap, a missing result is
  // a failed start and not a scene without problems.
  if (!problems) return Fail(error);
  for (const auto& problem : *problems)
    std::printf("ui %s: %s\n", scene.c_str(), hollow::UIChecker::Line(problem).c_str());
  if (problems->empty()) std::printf("ui %s: no problems\n", scene.c_str());
  return problems->empty() ? 0 : 1;
}

// Prints what happens as it happens, and the result as the last line.
int PlayBotMatch(int32_t bots, int32_t map, int32_t mode, std::optional<double> seconds,
                 std::optional<hollow::ServerAddress> server, std::optional<uint64_t> seed,
                 const std::string& room, int32_t players) {
  auto print = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Output to a pipe or file is normally held back until a buffer fills. Flushing after each
    // line lets a program reading it follow the match as it is played.
    std::fflush(stdout);
  };
  hollow::BotMatch match(bots, print, std::move(server), seed);
  // Called before Start, so the match knows of the room and the number of players when it begins.
  // An empty name skips it.
  if (!room.empty()) match.OpenTo(room, players);
  std::string error;
  if (!match.Start(map, mode, error)) {
    std::fprintf(stderr, "hollow: %s\n", error.c_str());
    return hollow::GameRunner::kBadStart;
  }
  // Play's return value is the result text, printed after all the lines the match reported through
  // the same function. The exit status is kDone whoever wins.
  print(match.Play(seconds));
  return hollow::GameRunner::kDone;
}

}  // namespace

int main(int argc, char** argv) {
  hollow::GameRunOptions run;
  bool headless = false, offline = false;
  int32_t bots = 0, players = 0;
  // Signed because the parser reads it as int64_t. Its range starts at 0, so the later conversion
  // to uint64_t keeps the value.
  int64_t seed = 0;
  std::string dataDir, checkMap, checkUi, room;
  int32_t map = 0;
  double seconds = 0;
  hollow::ArgParser args;
  // The parser holds pointers to these locals, and the two Read functions capture them by
  // reference, so everything named here must be alive when Parse runs. Values that need more than
  // a range check, the size and the server address, go through those functions, which return false
  // to refuse the text.
  args.Flag("--headless", &headless)
      .Text("--scene", &run.scene, "a scene name or build index")
      .Flag("--offline", &offline)
      .Int<int32_t>("--bots", 1, hollow::BotMatch::kMaxBots, &bots, "a number of bots from 1 to 4")
      .Int<int32_t>("--map", INT32_MIN, INT32_MAX, &map, "a map identifier (a whole number)")
      .Int<int32_t>("--mode", 0, 3, &run.mode, "a mode from 0 to 3")
      .Int<int64_t>("--seed", 0, INT64_MAX, &seed, "a whole number from 0")
      .Text("--room", &room, "a room name")
      .Int<int32_t>("--players", 1, hollow::BotMatch::kMaxBots, &players,
                    "a number of players from 1 to 4")
      .Number("--seconds", 0, 86400, &seconds, "a number of seconds from 0 to 86400")
      .Text("--input", &run.input, "a file of scripted input")
      .Text("--data-dir", &dataDir, "a folder")
      .Text("--check-map", &checkMap, "a map scene name or scene file")
      .Text("--check-ui", &checkUi, "a scene name or scene file")
      .Flag("--fullscreen", &run.window.fullScreen)
      .Read("--size", "WIDTHxHEIGHT in pixels, e.g. 1280x720",
            [&](std::string_view text) { return ReadSize(text, run.window); })
      .Text("--screenshot", &run.screenshot, "a file name")
      .Read("--server", "HOST:PORT, e.g. 192.168.1.20:47777", [&](std::string_view text) {
        // This message stays inside the function. The parser learns just whether an address came
        // out, and has its own description of the expected form.
        std::string error;
        run.server = hollow::ServerConnection::ParseAddress(
            text, hollow::ServerConnection::kDefaultPort, error);
        return run.server.has_value();
      });
  switch (args.Parse(argc, argv)) {
    case hollow::ArgParser::Outcome::Help:
      std::fputs(kUsage, stdout);
      return 0;
    case hollow::ArgParser::Outcome::Bad:
      return Fail(args.error());
    case hollow::ArgParser::Outcome::Run:
      break;
  }
  // Copied only when typed, so that run.seconds can tell "no limit given" from a limit of 0, which
  // the parser accepts.
  if (args.given("--seconds")) run.seconds = seconds;
  // The checks are handled before every other kind of run. Each is compared with the whole list,
  // which holds both of them, so giving --check-map and --check-ui together is refused as well.
  // --data-dir is not in the list and may be combined with either.
  for (const char* check : {"--check-map", "--check-ui"}) {
    if (!args.given(check)) continue;
    for (const char* other :
         {"--headless", "--scene", "--offline", "--map", "--mode", "--seconds", "--input",
          "--fullscreen", "--size", "--screenshot", "--server", "--bots", "--seed", "--room",
          "--players", "--check-map", "--check-ui"})
      if (other != std::string_view(check) && args.given(other))
        return Fail(std::string(check) + " runs alone; drop " + other);
    // Set before the check starts so that code reading HOLLOW_DATA_DIR sees the folder. The last
    // argument, 1, replaces a value inherited from the shell, so the flag wins over the
    // environment.
    if (!dataDir.empty()) setenv("HOLLOW_DATA_DIR", dataDir.c_str(), 1);
    return args.given("--check-map") ? CheckMap(checkMap) : CheckUi(checkUi);
  }

  // This branch returns in every case, so the code after it can take for granted that --bots was
  // not given.
  if (args.given("--bots")) {
    if (!headless) return Fail("--bots runs with --headless");
    if (run.window.fullScreen || args.given("--size") || !run.screenshot.empty())
      return Fail("--fullscreen, --size and --screenshot need a window; drop --headless");
    if (offline) return Fail("--bots plays a match of its own; drop --offline");
    if (!run.scene.empty()) return Fail("--bots loads its map's scene; drop --scene");
    if (!run.input.empty()) return Fail("--bots plays without scripted input; drop --input");
    // The map has to be tested with given(), because its range covers every int32_t and 0 may be a
    // real choice. The same goes for the mode, where 0 is valid.
    if (!args.given("--map")) return Fail("--bots needs --map ID");
    if (!args.given("--mode")) return Fail("--bots needs --mode 0..3");
    if (!dataDir.empty()) setenv("HOLLOW_DATA_DIR", dataDir.c_str(), 1);
    if (args.given("--players") && !args.given("--room")) return Fail("--players needs --room");
    if (args.given("--room") && room.empty()) return Fail("--room needs a name");
    // The bots take places in the room themselves. With 3 bots, --players 2 is refused, while
    // --players 3 is met by the bots alone and 4 waits for one more player.
    if (args.given("--players") && players < bots)
      return Fail("--players counts the bots too: at least --bots");
    // Kept optional so that --seed 0 is a real seed and differs from giving none.
    std::optional<uint64_t> seeded;
    if (args.given("--seed")) seeded = static_cast<uint64_t>(seed);
    // Without --players the bots' own number is passed, so a listed room needs nobody else before
    // it starts. Without --room the number goes unused.
    return PlayBotMatch(bots, map, run.mode, run.seconds, run.server, seeded, room,
                        args.given("--players") ? players : bots);
  }
  // Refused rather than ignored, so that nobody believes a seed had an effect on an ordinary game.
  if (args.given("--seed")) return Fail("--seed goes with --bots");
  if (args.given("--room") || args.given("--players"))
    return Fail("--room and --players go with --bots");
  if (!headless) {
    // Tests whether a time was given, not its value, so --seconds 0 is accepted. A window without
    // a time runs until it is closed, which leaves no set moment for the picture.
    if (!run.screenshot.empty() && !run.seconds)
      return Fail("--screenshot needs --seconds S: how long to run before the picture");
  } else if (run.window.fullScreen || args.given("--size") || !run.screenshot.empty()) {
    return Fail("--fullscreen, --size and --screenshot need a window; drop --headless");
  }
  // The offline game and the scene are alternatives: one takes its scene from the map, the other
  // from --scene. offlineMap is set in this branch alone, after the map and the mode are known to
  // have been typed.
  if (offline) {
    if (run.server) return Fail("--offline plays without a room service; drop --server");
    if (!run.scene.empty()) return Fail("--offline loads its map's scene; drop --scene");
    if (!args.given("--map")) return Fail("--offline needs --map ID");
    if (!args.given("--mode")) return Fail("--offline needs --mode 0..3");
    run.offlineMap = map;
  } else {
    if (args.given("--map") || args.given("--mode")) return Fail("--map and --mode need --offline");
    // A window may leave the scene out and open on the menu, but a headless run has no such
    // default and must be told what to load.
    if (headless && run.scene.empty()) return Fail("--headless needs --scene SCENE or --offline");
  }

  // Done after all the checks and before either runner starts, so that the folder is in place when
  // stored settings are looked up.
  if (!dataDir.empty()) setenv("HOLLOW_DATA_DIR", dataDir.c_str(), 1);
  std::string error;
  int status = headless ? hollow::GameRunner::RunHeadless(run, error)
                        : hollow::GameRunner::RunWindowed(run, error);
  // The message is printed whenever there is one, apart from the status. The runner alone decides
  // the exit status, which is passed on unchanged.
  if (!error.empty()) std::fprintf(stderr, "hollow: %s\n", error.c_str());
  return status;
}

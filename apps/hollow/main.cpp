// The game client. Headless: `hollow --headless --scene NAME --seconds S` loads a
// scene and runs S seconds of game time as fast as the machine allows.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"

namespace {

struct Options {
  bool headless = false;
  std::string dataDir;
  std::string scene;
  double seconds = 0;
};

int Usage(const std::string& why) {
  std::fprintf(stderr, "hollow: %s\n", why.c_str());
  std::fprintf(stderr, "usage: hollow --headless --scene NAME --seconds S [--data-dir DIR]\n");
  return 2;
}

bool ParseSeconds(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && *end == '\0' && end != text && std::isfinite(out) && out >= 0 && out <= 86400;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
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
    } else if (a == "--seconds") {
      const char* v = value();
      if (!v || !ParseSeconds(v, opt.seconds))
        return Usage("--seconds needs a number of seconds from 0 to 86400");
    } else {
      return Usage("unknown argument " + std::string(a));
    }
  }
  if (!opt.headless) return Usage("this build runs headless only; pass --headless");
  if (opt.scene.empty()) return Usage("--headless needs --scene NAME");

  if (!opt.dataDir.empty()) setenv("HOLLOW_DATA_DIR", opt.dataDir.c_str(), 1);
  hollow::World world({"hollow", "", "default"});
  auto print = [](const hollow::LogEntry& e) {
    if (e.level == hollow::LogLevel::Info) {
      std::fprintf(stderr, "%s\n", e.text.c_str());
    } else {
      std::fprintf(stderr, "%s: %s\n", hollow::LevelName(e.level), e.text.c_str());
    }
  };
  for (const auto& e : world.log().entries()) print(e);  // written while opening
  world.log().SetSink(print);
  if (world.scenes().IndexOf(opt.scene) < 0)
    return Usage("no scene named \"" + opt.scene + "\" in content/scenes.json");
  if (!world.scenes().LoadScene(opt.scene)) return Usage("scene \"" + opt.scene + "\" is broken");

  // Fixed frames of 1/60 s until the game time is reached (or the real time, when
  // the game pauses its clock).
  const float frame = 1.0f / 60;
  world.Step(0);  // activates the scene
  while (world.time().time + 1e-9 < opt.seconds &&
         world.time().realtimeSinceStartup < opt.seconds + 600)
    world.Step(frame);
  world.Quit();
  return 0;
}

/*
 * Runs the built game through a shell command and collects its exit status, output and last frame,
 * decoded from the PNG it wrote. Separately, it works out where a UI object of a scene file should
 * lie, by rebuilding the chain of objects down to it in a scratch World and asking the real layout
 * code. A test can then compare pixels of the frame with that rectangle, as both count from the
 * top-left.
 */
#include "ScreenTest.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "ShellRun.h"

#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIRect.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace hollow::test {
namespace {

using nlohmann::json;

// A field the file leaves out keeps the fallback, which callers set to the component's own
// default.
Vec2 Pair(const json& fields, const char* name, Vec2 fallback) {
  if (!fields.contains(name)) return fallback;
  const json& v = fields[name];
  return {v[0].get<float>(), v[1].get<float>()};
}

// The objects named along `path`, from a root of `objects`; empty when one is missing.
std::vector<const json*> Chain(const json& objects, const std::string& path) {
  std::vector<const json*> chain;
  const json* level = &objects;
  std::stringstream names(path);
  for (std::string name; std::getline(names, name, '/');) {
    const json* found = nullptr;
    // The search runs on after a hit, so among siblings of the same name the last one is taken.
    for (const json& o : *level)
      if (o.value("name", "") == name) found = &o;
    if (!found) return {};
    chain.push_back(found);
    // Static because `level` points at it after this turn of the loop has ended.
    static const json none = json::array();
    level = found->contains("children") ? &(*found)["children"] : &none;
  }
  return chain;
}

}  // namespace

ScreenRun RunScreen(const ScreenRunOptions& options, const std::string& dir) {
  ScreenRun run;
  run.png = dir + "/frame.png";
  std::string args = "--seconds " + std::to_string(options.seconds) + " --size " +
                     std::to_string(options.width) + "x" + std::to_string(options.height) +
                     " --screenshot " + run.png + " --data-dir " + dir;
  if (options.offlineMap)
    args += " --offline --map " + std::to_string(*options.offlineMap) + " --mode " +
            std::to_string(options.mode);
  else
    args += " --scene " + options.scene;
  if (!options.script.empty()) {
    const std::string script = dir + "/script.txt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the game starts.
    std::ofstream(script) << options.script << "\n";
    args += " --input " + script;
  }
  ShellRun shell = RunShell(std::string(HOLLOW_BUILD_DIR) + "/hollow " + args);
  run.status = shell.status;
  run.output = std::move(shell.output);
  run.frame = ReadPng(run.png);
  return run;
}

FrameImage ReadPng(const std::string& path) {
  FrameImage image;
  int n = 0;
  stbi_uc* png = stbi_load(path.c_str(), &image.width, &image.height, &n, 4);
  if (!png) return {};
  // Four channels were asked for, whatever the file holds: 640 x 360 gives 921600 bytes.
  image.rgba.assign(png, png + static_cast<size_t>(image.width) * image.height * 4);
  stbi_image_free(png);
  return image;
}

std::optional<PixelRect> ScreenRectIn(const std::string& file, const std::string& path, int width,
                                      int height) {
  std::ifstream in(file);
  // Parsing without exceptions turns a missing or malformed file into a discarded value, and so
  // into no rectangle.
  json scene = json::parse(in, nullptr, false);
  if (scene.is_discarded()) return std::nullopt;
  // The chain points into `scene`, which must stay alive and unchanged while it is used.
  std::vector<const json*> chain = Chain(scene["objects"], path);
  if (chain.empty()) return std::nullopt;
  // The same rects in a World of their own, laid out by the UI's own code.
  World world({"screentest", "", ""});
  Transform* parent = nullptr;
  UIRect* last = nullptr;
  for (const json* o : chain) {
    Object* made = world.CreateObject(o->value("name", ""), parent);
    for (const json& c : o->value("components", json::array())) {
      const json fields = c.value("fields", json::object());
      if (c["type"] == "Canvas") {
        auto* canvas = made->AddComponent<Canvas>();
        canvas->referenceResolution =
            Pair(fields, "referenceResolution", canvas->referenceResolution);
        canvas->matchWidthOrHeight = fields.value("matchWidthOrHeight", 0.5f);
      } else if (c["type"] == "UIRect") {
        auto* rect = made->AddComponent<UIRect>();
        rect->anchorMin = Pair(fields, "anchorMin", rect->anchorMin);
        rect->anchorMax = Pair(fields, "anchorMax", rect->anchorMax);
        rect->pivot = Pair(fields, "pivot", rect->pivot);
        rect->anchoredPosition = Pair(fields, "anchoredPosition", rect->anchoredPosition);
        rect->sizeDelta = Pair(fields, "sizeDelta", rect->sizeDelta);
        last = rect;
      }
    }
    parent = made->transform();
  }
  // `last` may belong to an ancestor when the named object has no UIRect; that is no answer for
  // the object asked about.
  if (!last || last->object()->transform() != parent) return std::nullopt;
  PixelRect r = last->ScreenRect(width, height);
  // The layout counts y upwards. In a window 360 high, a rect from y 300 to 340 ends up at 20 from
  // the top.
  r.y = static_cast<float>(height) - r.yMax();  // from the top
  return r;
}

}  // namespace hollow::test

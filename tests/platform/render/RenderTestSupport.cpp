/*
 * Provides a display, a window and something to draw for the rendering tests. While static objects
 * are set up, the process may replace itself with a copy running under xvfb-run. SharedWindow
 * opens one hidden window on first use and hands the same pointer to later callers, who must not
 * delete it. AddBox and BoxScene fill a World with objects at fixed places, so tests can sample
 * known parts of the picture. ContentFolder keeps its files on disk for as long as it lives.
 */
#include "RenderTestSupport.h"

#include "platform/render/FrameImage.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace hollow::test {
namespace {

// The new process inherits this variable, so a run that still finds no DISPLAY goes on without one
// instead of restarting forever.
constexpr const char* kReexecMark = "HOLLOW_RENDER_TESTS_UNDER_XVFB";

// The drawing tests need an X display. Without one the program runs itself again
// under a virtual display, before any test starts. Listing the tests needs none.
bool RunUnderVirtualDisplay() {
  const char* display = std::getenv("DISPLAY");
  if ((display && *display) || std::getenv(kReexecMark)) return false;
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  // Arguments in this file end with a zero byte and may hold spaces or newlines, so only '\0'
  // splits them.
  for (std::string arg; std::getline(cmdline, arg, '\0');) args.push_back(arg);
  for (const auto& a : args)
    if (a.rfind("--gtest_list_tests", 0) == 0) return false;
  std::error_code ec;
  std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) return false;
  setenv(kReexecMark, "1", 1);
  std::vector<std::string> full = {"xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", self};
  for (size_t i = 1; i < args.size(); ++i) full.push_back(args[i]);
  // These pointers lead into the strings of `full`, which must stay unchanged until execvp has
  // read them.
  std::vector<char*> argv;
  for (auto& a : full) argv.push_back(a.data());
  argv.push_back(nullptr);
  // On success this does not return: the new program takes over the process.
  execvp("xvfb-run", argv.data());
  return false;  // no xvfb-run: the drawing tests skip
}

const bool triedVirtualDisplay = RunUnderVirtualDisplay();

}  // namespace

Window* SharedWindow(std::string* why) {
  (void)triedVirtualDisplay;
  static std::string error;
  // Runs once. A failed open is kept as null, so later callers get the same error text without
  // another try.
  static std::unique_ptr<Window> window = [] {
    WindowOptions options;
    options.width = 320;
    options.height = 240;
    options.hidden = true;
    return Window::Open(options, &error);
  }();
  if (!window && why)
    *why = "no window (" + error + "); without a DISPLAY these tests run under xvfb-run, which " +
           "is missing or failed";
  return window.get();
}

MeshRenderer* AddBox(World& world, const std::string& name, Vec3 position, Vec3 scale, Color color,
                     bool isStatic) {
  Object* o = world.CreateObject(name);
  o->transform()->setPosition(position);
  o->transform()->setLocalScale(scale);
  auto* r = o->AddComponent<MeshRenderer>();
  r->color = color;
  r->isStatic = isStatic;
  return r;
}

BoxScene::BoxScene(World& world) {
  Object* cam = world.CreateObject("Camera");
  cam->transform()->setPosition({0, 1.5f, -6});
  cam->transform()->LookAt({0, 0.5f, 0});
  camera = cam->AddComponent<Camera>();
  Object* lamp = world.CreateObject("Lamp");
  lamp->transform()->setPosition({0, 4, -3});
  light = lamp->AddComponent<Light>();
  light->color = Color::White();
  light->intensity = 3;
  light->range = 20;
  light->flicker = 0;
  floor = world.CreateObject("Floor")->AddComponent<MeshRenderer>();
  floor->mesh = "plane";
  floor->color = {0.5f, 0.5f, 0.5f, 1};
  red = AddBox(world, "RedBox", {-1.6f, 0.5f, 0}, Vec3(1.2f), Color::Red());
  blue = AddBox(world, "BlueBox", {1.6f, 0.5f, 0}, Vec3(1.2f), {0, 0, 1, 1});
}

ContentFolder::ContentFolder() : root_(testing::TempDir() + "/render-content") {
  std::filesystem::create_directories(root_ + "/meshes");
  std::filesystem::create_directories(root_ + "/textures");
  std::ofstream(root_ + "/scenes.json") << R"({"scenes": []})";
}

ContentFolder::~ContentFolder() {
  std::filesystem::remove_all(root_);
}

void ContentFolder::WriteHalvesPng(const std::string& name) const {
  std::vector<uint8_t> picture(8 * 8 * 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Four bytes per pixel, rows from the top: x = 2, y = 1 starts at byte (8 + 2) * 4 = 40.
      uint8_t* p = &picture[static_cast<size_t>(y * 8 + x) * 4];
      p[0] = y < 4 ? 0 : 255;
      p[1] = y < 4 ? 255 : 0;
      p[2] = 0;
      p[3] = 255;
    }
  FrameImage image{8, 8, picture};
  std::string error;
  EXPECT_TRUE(image.WritePng(root_ + "/textures/" + name, &error)) << error;
}

bool LooksRed(const Color& c) {
  // The floor of 0.15 rejects near-black noise, the ratios reject greys: (0.4, 0.1, 0.1) passes,
  // (0.1, 0, 0) and white do not.
  return c.r > 0.15f && c.r > 2 * c.g && c.r > 2 * c.b;
}

bool LooksBlue(const Color& c) {
  return c.b > 0.15f && c.b > 2 * c.r && c.b > 2 * c.g;
}

}  // namespace hollow::test

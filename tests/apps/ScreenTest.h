#pragma once
// Screen tests: the real game in a hidden window, driven by scripted input, and the
// frame it drew read back as pixels. The test program runs under a virtual display when
// there is none (RenderTestSupport), and each run has a data folder of its own.
//
//   HOLLOW_NEED_WINDOW(window);
//   test::ScreenRun run = test::RunScreen({.scene = "Menu", .script = "0.2 click X"}, dir);
//   Color c = run.frame.At(10, 10);

#include <cstdint>
#include <optional>
#include <string>

#include "platform/render/FrameImage.h"
#include "platform/ui/PixelRect.h"

namespace hollow::test {

struct ScreenRunOptions {
  std::string scene;                  ///< a scene of the build list; or
  std::optional<int32_t> offlineMap;  ///< an offline practice game on this map, in `mode`
  int32_t mode = 0;
  std::string script;    ///< scripted input, the lines of an --input file; empty: none
  double seconds = 0.5;  ///< game seconds of fixed frames before the picture
  int width = 640;
  int height = 360;
};

struct ScreenRun {
  int status = -1;     ///< the game's exit status
  std::string output;  ///< its standard output and error
  std::string png;     ///< the last frame, as the game wrote it
  FrameImage frame;    ///< that picture; empty when there is none
};

/// Runs build/hollow with `options` in a hidden window, its files (script, data folder,
/// picture) in `dir`.
ScreenRun RunScreen(const ScreenRunOptions& options, const std::string& dir);

/// A PNG file read back; empty when it cannot be read.
FrameImage ReadPng(const std::string& path);

/// Where the screen object at `path` ("Canvas/MainMenu/Title") of the scene file `file`
/// lies on a `width` x `height` window, in pixels from the top-left, y down, as the UI
/// lays it out from the file's rects; none when the file has no such object.
std::optional<PixelRect> ScreenRectIn(const std::string& file, const std::string& path, int width,
                                      int height);

}  // namespace hollow::test

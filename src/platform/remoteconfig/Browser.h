#pragma once
// Opens links in the system's browser. Only web links are opened: "http://" or
// "https://" followed by a host, with no spaces or control characters; anything else
// ("file:", "javascript:", a bare path) is refused with one logged line. The browser
// is started directly (xdg-open with the link as its one argument), never through a
// shell.

#include <functional>
#include <string>
#include <string_view>

namespace hollow {
class World;
}

namespace hollow::remoteconfig {

class Browser {
 public:
  /// Starts the browser on a checked link; false with `error` when it could not.
  using Launcher = std::function<bool(const std::string& url, std::string& error)>;

  /// True for a link Open accepts.
  static bool IsWebLink(std::string_view url);
  /// Opens `url` when it is a web link; logs and refuses anything else. True when the
  /// browser was started.
  static bool Open(World& world, std::string_view url);
  /// Replaces how `world` starts the browser (tests, kiosks); an empty one restores
  /// the system's.
  static void SetLauncher(World& world, Launcher launcher);
};

}  // namespace hollow::remoteconfig

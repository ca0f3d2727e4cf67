#include "platform/engine/DataDir.h"

#include <cstdlib>
#include <system_error>

namespace hollow {
namespace {

const char* Get(const EnvLookup& env, const char* name) {
  const char* v = env(name);
  return v && *v ? v : nullptr;
}

}  // namespace

std::filesystem::path DataDir(Log& log) {
  return DataDir([](const char* name) { return std::getenv(name); }, log);
}

std::filesystem::path DataDir(const EnvLookup& env, Log& log) {
  namespace fs = std::filesystem;
  fs::path dir;
  if (const char* own = Get(env, "HOLLOW_DATA_DIR")) {
    dir = own;
  } else if (const char* xdg = Get(env, "XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute()) {
    // Relative XDG paths are invalid by that convention and are ignored.
    dir = fs::path(xdg) / "hollow";
  } else if (const char* home = Get(env, "HOME")) {
    dir = fs::path(home) / ".local" / "share" / "hollow";
  } else {
    log.Error("DataDir: neither HOLLOW_DATA_DIR, XDG_DATA_HOME nor HOME is set; no data folder");
    return {};
  }

  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    log.Error("DataDir: cannot create data folder " + dir.string() + ": " +
              (ec ? ec.message() : std::string("not a folder")));
    return {};
  }
  return dir;
}

}  // namespace hollow

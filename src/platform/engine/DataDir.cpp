/*
 * Finds two folders by trying sources in a fixed order: a writable one for the player's files,
 * created on demand, and a read-only lookup for shipped content. The short overloads supply the
 * real environment and program path to the ones that do the work. Failure comes back as an empty
 * path with a message, so callers must test for it.
 */
#include "platform/engine/DataDir.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace hollow {
namespace {

const char* Get(const EnvLookup& env, const char* name) {
  const char* v = env(name);
  // Folding an empty variable into nullptr lets the callers fall through to their next source with
  // a plain null test.
  return v && *v ? v : nullptr;
}

const char* FromEnvironment(const char* name) {
  return std::getenv(name);
}

// The running program's own file; empty when the system does not say.
std::filesystem::path ProgramPath() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self;
}

}  // namespace

std::filesystem::path DataDir(Log& log) {
  return DataDir(FromEnvironment, log);
}

std::filesystem::path DataDir(const EnvLookup& env, Log& log) {
  namespace fs = std::filesystem;
  fs::path dir;
  if (const char* own = Get(env, "HOLLOW_DATA_DIR")) {
    // Taken as given: no "hollow" is appended, and a relative path is resolved against the working
    // directory.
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
  // An existing folder is no error here, so repeated runs pass. The error_code form reports
  // failure without throwing, and the check after it confirms that the path really is a folder.
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    log.Error("DataDir: cannot create data folder " + dir.string() + ": " +
              (ec ? ec.message() : std::string("not a folder")));
    return {};
  }
  return dir;
}

std::filesystem::path ContentDir(std::string& error) {
  return ContentDir(FromEnvironment, ProgramPath(), error);
}

std::filesystem::path ContentDir(const EnvLookup& env, const std::filesystem::path& program,
                                 std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (const char* own = Get(env, "HOLLOW_CONTENT_DIR")) {
    // Once the variable is set it decides the outcome: a folder lacking scenes.json ends the
    // search with an error instead of falling back to the folders beside the program.
    if (fs::is_regular_file(fs::path(own) / "scenes.json", ec)) return own;
    error = std::string("HOLLOW_CONTENT_DIR is ") + own + ", which holds no scenes.json";
    return {};
  }
  if (program.empty()) {
    error = "cannot tell where the game is installed; set HOLLOW_CONTENT_DIR to its content folder";
    return {};
  }
  const fs::path bin = program.parent_path();
  // The installed layout is tried first. For /opt/game/bin/hollow that is
  // /opt/game/share/hollow/content, then /opt/game/bin/content.
  const fs::path candidates[] = {bin / ".." / "share" / "hollow" / "content", bin / "content"};
  for (const fs::path& dir : candidates)
    if (fs::is_regular_file(dir / "scenes.json", ec)) return dir.lexically_normal();
  error = "no content folder beside " + program.string() + " (looked for " +
          candidates[0].lexically_normal().string() + " and " + candidates[1].string() +
          "); set HOLLOW_CONTENT_DIR to the game's content folder";
  return {};
}

}  // namespace hollow

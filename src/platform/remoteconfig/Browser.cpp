/*
 * Checks a link's form and then hands it to the World's own launcher, or to xdg-open when none is
 * set. A refusal or a failed start ends in one warning in the World's log and a false result.
 */
#include "platform/remoteconfig/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/engine/World.h"

extern char** environ;

namespace hollow::remoteconfig {
namespace {

struct BrowserState {
  Browser::Launcher launcher;
};

bool SystemLaunch(const std::string& url, std::string& error) {
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number instead of setting errno, hence strerror(rc); argv must
  // end in a null pointer.
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (rc != 0) {
    error = std::string("cannot start xdg-open: ") + std::strerror(rc);
    return false;
  }
  // xdg-open hands the link on and ends at once; reap it so no zombie stays.
  int status = 0;
  // Blocks the caller until xdg-open exits, which also yields the exit code tested next.
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "xdg-open could not open it";
    return false;
  }
  return true;
}

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool Browser::IsWebLink(std::string_view url) {
  size_t rest = 0;
  if (StartsWithNoCase(url, "https://")) {
    rest = 8;
  } else if (StartsWithNoCase(url, "http://")) {
    rest = 7;
  } else {
    return false;
  }
  if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
  for (char c : url) {
    unsigned char u = static_cast<unsigned char>(c);
    // The unsigned value lets UTF-8 bytes from 0x80 up pass; as signed chars they would count as
    // below 0x20.
    if (u <= 0x20 || u == 0x7f) return false;
  }
  return true;
}

bool Browser::Open(World& world, std::string_view url) {
  if (!IsWebLink(url)) {
    world.log().Warning("link not opened, it is not an http(s) address: \"" + std::string(url) +
                        "\"");
    return false;
  }
  std::string link(url);
  std::string error;
  const Launcher& launcher = world.state<BrowserState>().launcher;
  bool ok = launcher ? launcher(link, error) : SystemLaunch(link, error);
  if (!ok) world.log().Warning("link " + link + " not opened: " + error);
  return ok;
}

void Browser::SetLauncher(World& world, Launcher launcher) {
  world.state<BrowserState>().launcher = std::move(launcher);
}

}  // namespace hollow::remoteconfig

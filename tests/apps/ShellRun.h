#pragma once
// Runs a built program as a player or CI would, from a shell.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace hollow::test {

struct ShellRun {
  int status;          ///< the exit status; -1 when it did not exit by itself
  std::string output;  ///< standard output and standard error
};

/// Runs the shell command line `command` to its end.
inline ShellRun RunShell(const std::string& command) {
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace hollow::test

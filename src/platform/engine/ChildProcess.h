#pragma once
// Starting another program that lives on by itself (POSIX): in a session of its own,
// with no terminal, no input and none of this process's files, so it survives this
// process and is never left as its zombie.

#include <filesystem>
#include <string>
#include <vector>

namespace hollow {

class ChildProcess {
 public:
  /// The folder of the running program; empty when the system does not say.
  static std::filesystem::path ProgramDir();

  /// Starts `args` (args[0] the program's path) detached: standard input from /dev/null,
  /// standard output and error written to `outputPath` (emptied first; /dev/null when
  /// empty), every other descriptor closed except `keepFd` (-1: none). Returns its
  /// process id, or 0 with `error` saying why it could not start.
  static int StartDetached(const std::vector<std::string>& args,
                           const std::filesystem::path& outputPath, int keepFd, std::string& error);

  /// True while process `pid` runs (a process that ended and is not yet reaped does not).
  static bool Running(int pid);
};

}  // namespace hollow

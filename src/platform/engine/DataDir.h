#pragma once
// Where the game keeps its files on this device (stored settings, key bindings), and
// where it finds the content it ships with.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/engine/Log.h"

namespace hollow {

/// Reads one environment variable; nullptr when it is not set.
using EnvLookup = std::function<const char*(const char* name)>;

/// The data folder: $HOLLOW_DATA_DIR if set, else $XDG_DATA_HOME/hollow, else
/// $HOME/.local/share/hollow; created if missing. Empty (with an error in `log`) when there is
/// none or it cannot be created. Empty variables count as unset.
std::filesystem::path DataDir(Log& log);
/// The same, with the environment read through `env`.
std::filesystem::path DataDir(const EnvLookup& env, Log& log);

/// The content folder (scenes, templates, catalogues): $HOLLOW_CONTENT_DIR if set, else the
/// one found from the running program: `<bin>/../share/hollow/content` once installed,
/// `<bin>/content` in the build tree (a link to the sources). A folder counts only when it
/// holds the build list, scenes.json. Empty, with `error` saying where it looked, when none
/// (or when $HOLLOW_CONTENT_DIR names a folder without it).
std::filesystem::path ContentDir(std::string& error);
/// The same, with the environment read through `env` and `program` the running program.
std::filesystem::path ContentDir(const EnvLookup& env, const std::filesystem::path& program,
                                 std::string& error);

}  // namespace hollow

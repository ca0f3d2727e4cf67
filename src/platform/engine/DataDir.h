#pragma once
// Where the game keeps its files on this device (stored settings, key bindings).

#include <filesystem>
#include <functional>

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

}  // namespace hollow

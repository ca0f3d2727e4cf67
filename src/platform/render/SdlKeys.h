#pragma once
// How the window's keys and mouse buttons map to the game's codes.

#include <cstdint>

#include "platform/engine/KeyCode.h"

namespace hollow {

/// The key of an SDL key code; None for a key the game has no code for.
KeyCode KeyCodeFromSdl(int32_t sdlKey);
/// The game's mouse button (0 left, 1 right, 2 middle, 3 and 4 the side buttons) of an SDL
/// button number; -1 for any other.
int MouseButtonFromSdl(int sdlButton);

}  // namespace hollow

/*
 * Translates SDL's key and mouse button numbers into the game's own with two stateless functions.
 * Key codes in the character range pass through by value once IsKey accepts them, and the rest go
 * through a switch. Input without a counterpart gives KeyCode::None or -1, so callers can pass on
 * whatever SDL reports.
 */
#include "platform/render/SdlKeys.h"

#include <SDL.h>

namespace hollow {

// The IsKey test keeps the cast from producing a KeyCode for a number the game does not know. For
// example, SDLK_a is 97 and is cast as it stands if IsKey(97) holds. Zero, which is SDLK_UNKNOWN,
// and negative values skip the range test and end in the switch's default.
KeyCode KeyCodeFromSdl(int32_t sdlKey) {
  // Below 128 SDL uses the characters themselves, as the game's codes do (letters lower case).
  if (sdlKey > 0 && sdlKey < 128)
    return IsKey(sdlKey) ? static_cast<KeyCode>(sdlKey) : KeyCode::None;
  // SDL builds the codes of keys without a character from the scancode with bit 30 set, so they
  // are far above 127 and cannot be cast like the characters. SDLK_KP_1 therefore stays distinct
  // from the '1' of the main row, which is 49.
  switch (sdlKey) {
    case SDLK_KP_0:
      return KeyCode::Keypad0;
    case SDLK_KP_1:
      return KeyCode::Keypad1;
    case SDLK_KP_2:
      return KeyCode::Keypad2;
    case SDLK_KP_3:
      return KeyCode::Keypad3;
    case SDLK_KP_4:
      return KeyCode::Keypad4;
    case SDLK_KP_5:
      return KeyCode::Keypad5;
    case SDLK_KP_6:
      return KeyCode::Keypad6;
    case SDLK_KP_7:
      return KeyCode::Keypad7;
    case SDLK_KP_8:
      return KeyCode::Keypad8;
    case SDLK_KP_9:
      return KeyCode::Keypad9;
    case SDLK_KP_PERIOD:
      return KeyCode::KeypadPeriod;
    case SDLK_KP_DIVIDE:
      return KeyCode::KeypadDivide;
    case SDLK_KP_MULTIPLY:
      return KeyCode::KeypadMultiply;
    case SDLK_KP_MINUS:
      return KeyCode::KeypadMinus;
    case SDLK_KP_PLUS:
      return KeyCode::KeypadPlus;
    case SDLK_KP_ENTER:
      return KeyCode::KeypadEnter;
    case SDLK_KP_EQUALS:
      return KeyCode::KeypadEquals;
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_INSERT:
      return KeyCode::Insert;
    case SDLK_HOME:
      return KeyCode::Home;
    case SDLK_END:
      return KeyCode::End;
    case SDLK_PAGEUP:
      return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
      return KeyCode::PageDown;
    case SDLK_F1:
      return KeyCode::F1;
    case SDLK_F2:
      return KeyCode::F2;
    case SDLK_F3:
      return KeyCode::F3;
    case SDLK_F4:
      return KeyCode::F4;
    case SDLK_F5:
      return KeyCode::F5;
    case SDLK_F6:
      return KeyCode::F6;
    case SDLK_F7:
      return KeyCode::F7;
    case SDLK_F8:
      return KeyCode::F8;
    case SDLK_F9:
      return KeyCode::F9;
    case SDLK_F10:
      return KeyCode::F10;
    case SDLK_F11:
      return KeyCode::F11;
    case SDLK_F12:
      return KeyCode::F12;
    case SDLK_F13:
      return KeyCode::F13;
    case SDLK_F14:
      return KeyCode::F14;
    case SDLK_F15:
      return KeyCode::F15;
    case SDLK_NUMLOCKCLEAR:
      return KeyCode::Numlock;
    case SDLK_CAPSLOCK:
      return KeyCode::CapsLock;
    case SDLK_SCROLLLOCK:
      return KeyCode::ScrollLock;
    case SDLK_RSHIFT:
      return KeyCode::RightShift;
    case SDLK_LSHIFT:
      return KeyCode::LeftShift;
    case SDLK_RCTRL:
      return KeyCode::RightControl;
    case SDLK_LCTRL:
      return KeyCode::LeftControl;
    case SDLK_RALT:
      return KeyCode::RightAlt;
    case SDLK_LALT:
      return KeyCode::LeftAlt;
    case SDLK_RGUI:
      return KeyCode::RightWindows;
    case SDLK_LGUI:
      return KeyCode::LeftWindows;
    case SDLK_MODE:
      return KeyCode::AltGr;
    case SDLK_HELP:
      return KeyCode::Help;
    case SDLK_PRINTSCREEN:
      return KeyCode::Print;
    case SDLK_SYSREQ:
      return KeyCode::SysReq;
    case SDLK_PAUSE:
      return KeyCode::Pause;
    // Two different SDL keys share one game code here, so the mapping cannot be reversed without
    // loss.
    case SDLK_MENU:
    case SDLK_APPLICATION:
      return KeyCode::Menu;
    case SDLK_CLEAR:
      return KeyCode::Clear;
    // Also reached by characters from 128 up, such as é (233), and by F16 to F24.
    default:
      return KeyCode::None;
  }
}

// Subtracting one would not do: SDL numbers left 1, middle 2 and right 3, while the game puts
// right before middle. So SDL's 3 becomes 1 and its 2 stays 2.
int MouseButtonFromSdl(int sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    case SDL_BUTTON_X2:
      return 4;
    default:
      return -1;
  }
}

}  // namespace hollow

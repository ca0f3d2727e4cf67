/*
 * Checks the mapping between key codes and key names in both directions, together with the list of
 * all keys. ExpectedNames builds a second table by hand, and the tests compare KeyName, IsKey,
 * KeyFromName and AllKeys with it. Aliases for the same code are left out of that table and
 * checked separately. A key added or renumbered in the code needs the same change here.
 */
#include "platform/engine/KeyCode.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace hollow {
namespace {

// The key table written out range by range, independently of the code under test.
std::map<int32_t, std::string> ExpectedNames() {
  // An ordered map, so walking it gives the codes in ascending order; the AllKeys test relies on
  // that.
  std::map<int32_t, std::string> names;
  // Gives consecutive codes to the names, starting at first. A name left out of a list would shift
  // all those after it.
  auto run = [&](int32_t first, const std::vector<std::string>& list) {
    for (size_t i = 0; i < list.size(); ++i) names[first + static_cast<int32_t>(i)] = list[i];
  };
  // Joins the prefix to each number from the first to the last, both included: 282 with "F" from 1
  // to 15 covers codes 282 to 296.
  auto numbered = [&](int32_t first, const std::string& prefix, int from, int to) {
    for (int i = from; i <= to; ++i) names[first + i - from] = prefix + std::to_string(i);
  };
  run(0, {"None"});
  run(8, {"Backspace", "Tab"});
  run(12, {"Clear", "Return"});
  run(19, {"Pause"});
  run(27, {"Escape"});
  run(32, {"Space", "Exclaim", "DoubleQuote", "Hash", "Dollar", "Percent", "Ampersand", "Quote",
           "LeftParen", "RightParen", "Asterisk", "Plus", "Comma", "Minus", "Period", "Slash"});
  numbered(48, "Alpha", 0, 9);
  run(58, {"Colon", "Semicolon", "Less", "Equals", "Greater", "Question", "At"});
  run(91, {"LeftBracket", "Backslash", "RightBracket", "Caret", "Underscore", "BackQuote"});
  // The names are capital letters, but the codes start at 97, the ASCII code of the small a. Codes
  // 65 to 90 have no key.
  for (char c = 'A'; c <= 'Z'; ++c) names[97 + (c - 'A')] = std::string(1, c);
  run(123, {"LeftCurlyBracket", "Pipe", "RightCurlyBracket", "Tilde", "Delete"});
  numbered(256, "Keypad", 0, 9);
  run(266, {"KeypadPeriod", "KeypadDivide", "KeypadMultiply", "KeypadMinus", "KeypadPlus",
            "KeypadEnter", "KeypadEquals"});
  run(273, {"UpArrow", "DownArrow", "RightArrow", "LeftArrow", "Insert", "Home", "End", "PageUp",
            "PageDown"});
  numbered(282, "F", 1, 15);
  run(300, {"Numlock", "CapsLock", "ScrollLock", "RightShift", "LeftShift", "RightControl",
            "LeftControl", "RightAlt", "LeftAlt", "RightCommand", "LeftCommand", "LeftWindows",
            "RightWindows", "AltGr"});
  run(315, {"Help", "Print", "SysReq", "Break", "Menu"});
  numbered(323, "Mouse", 0, 6);
  numbered(330, "JoystickButton", 0, 19);
  // Each joystick takes a block of 20 codes from 350 on. Joystick 2 button 0 is 350 + 20 = 370,
  // and joystick 8 button 19 is 350 + 140 + 19 = 509, the last code of all.
  for (int n = 1; n <= 8; ++n)
    for (int b = 0; b <= 19; ++b)
      names[350 + 20 * (n - 1) + b] = "Joystick" + std::to_string(n) + "Button" + std::to_string(b);
  return names;
}

TEST(KeyCodeTest, EveryCodeHasItsNameAndGapsHaveNone) {
  const auto expected = ExpectedNames();
  // The sweep starts below the first code and ends well past 509, so it covers the gaps between
  // ranges and both outer edges.
  for (int32_t code = -3; code <= 600; ++code) {
    SCOPED_TRACE(code);
    const char* name = KeyName(static_cast<KeyCode>(code));
    auto it = expected.find(code);
    if (it == expected.end()) {
      EXPECT_EQ(name, nullptr);
      EXPECT_FALSE(IsKey(code));
    } else {
      ASSERT_NE(name, nullptr);
      EXPECT_STREQ(name, it->second.c_str());
      EXPECT_TRUE(IsKey(code));
    }
  }
  // Spells out the edges of the gaps by hand, so they hold even if the table above is wrong, and
  // adds the extreme values that the sweep does not reach.
  for (int32_t code : {INT32_MIN, -1, 1, 7, 128, 255, 297, 298, 299, 314, 320, 322, 510, INT32_MAX})
    EXPECT_FALSE(IsKey(code)) << code;
}

TEST(KeyCodeTest, EnumeratorsCarryTheirCodes) {
  // Ties the enumerators themselves to numbers, which the name tests cannot do since they work
  // from casts. The Apple names are second names for the Command codes, as with 309.
  struct Case {
    KeyCode key;
    int32_t code;
  };
  const Case cases[] = {
      {KeyCode::None, 0},
      {KeyCode::Backspace, 8},
      {KeyCode::Escape, 27},
      {KeyCode::Space, 32},
      {KeyCode::Alpha0, 48},
      {KeyCode::A, 97},
      {KeyCode::W, 119},
      {KeyCode::Z, 122},
      {KeyCode::Delete, 127},
      {KeyCode::Keypad0, 256},
      {KeyCode::KeypadEquals, 272},
      {KeyCode::F15, 296},
      {KeyCode::RightCommand, 309},
      {KeyCode::RightApple, 309},
      {KeyCode::LeftApple, 310},
      {KeyCode::AltGr, 313},
      {KeyCode::Menu, 319},
      {KeyCode::Mouse0, 323},
      {KeyCode::Mouse6, 329},
      {KeyCode::JoystickButton19, 349},
      {KeyCode::Joystick1Button0, 350},
      {KeyCode::Joystick1Button19, 369},
      {KeyCode::Joystick2Button0, 370},
      {KeyCode::Joystick3Button7, 397},
      {KeyCode::Joystick8Button0, 490},
      {KeyCode::Joystick8Button19, 509},
  };
  for (const Case& c : cases) EXPECT_EQ(static_cast<int32_t>(c.key), c.code) << c.code;
}

TEST(KeyCodeTest, NamesLeadBackToTheirCodes) {
  for (const auto& [code, name] : ExpectedNames()) {
    // The way back from name to code must work for each entry of the table, so a name that can be
    // shown can also be read.
    auto key = KeyFromName(name);
    ASSERT_TRUE(key.has_value()) << name;
    EXPECT_EQ(static_cast<int32_t>(*key), code) << name;
  }
  EXPECT_EQ(KeyFromName("RightApple"), KeyCode::RightCommand);
  EXPECT_EQ(KeyFromName("LeftApple"), KeyCode::LeftCommand);
  // An alias is accepted when read, but the code has one name for output. A name that goes in as
  // RightApple comes out as RightCommand.
  EXPECT_STREQ(KeyName(KeyCode::RightApple), "RightCommand");
}

TEST(KeyCodeTest, UnknownNamesAreRejected) {
  // Names must match exactly: case counts, spaces are not trimmed, and a code written as digits is
  // no name. The numbered ones lie just outside their ranges.
  for (const char* name :
       {"", "none", "a", "ESCAPE", "Alpha10", "F16", "Mouse7", "JoystickButton20",
        "Joystick0Button0", "Joystick9Button0", "Joystick1Button20", " A", "A ", "119"})
    EXPECT_FALSE(KeyFromName(name).has_value()) << '"' << name << '"';
  // The view is two characters long and includes the zero. A comparison that stopped at the zero,
  // as C strings do, would take it for "A".
  EXPECT_FALSE(KeyFromName(std::string_view("A\0", 2)).has_value());
}

TEST(KeyCodeTest, AllKeysListsEveryCodeOnceInAscendingOrder) {
  std::vector<int32_t> expected;
  for (const auto& entry : ExpectedNames()) expected.push_back(entry.first);
  std::vector<int32_t> actual;
  for (KeyCode k : AllKeys()) actual.push_back(static_cast<int32_t>(k));
  // Comparing whole sequences catches a missing key, a wrong order and a duplicate alike. Codes
  // with two names, such as 309, must appear once.
  EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace hollow

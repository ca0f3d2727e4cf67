#pragma once
// Scripted input for headless runs: a file of timed commands that play the part of
// the player's fingers and keys, and the end-of-run report of the local character.
//
//   # seconds  command
//   0.5 key down W          keys by their names in the key table
//   2.0 key up W
//   2.5 click RunButton     a screen button, by its object name (or path)
//   3.0 look 0.5 -0.25      a drag on the look area, in inches of screen
//   3.5 joystick 0 1        the movement stick held at (h, v), each -1..1; 0 0 lets go
//
// "#" starts a comment; blank lines are skipped. Times are seconds of game time;
// commands of the same time run in file order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/KeyCode.h"
#include "platform/engine/Math.h"
#include "platform/engine/World.h"

namespace hollow {

struct ScriptedCommand {
  enum class Kind : uint8_t { KeyDown, KeyUp, Click, Look, Joystick };
  double seconds = 0;
  Kind kind = Kind::KeyDown;
  KeyCode key = KeyCode::None;  ///< KeyDown, KeyUp
  std::string target;           ///< Click: the button's object name or path
  Vec2 value{0, 0};             ///< Look: inches; Joystick: stick value
  int line = 0;                 ///< 1-based line of the file
};

class ScriptedInput : public WorldSystem {
 public:
  static constexpr SystemPhase kPhase = SystemPhase::Input;
  /// Pointer id the scripted finger holds the stick with.
  static constexpr int32_t kStickPointer = 9001;

  /// The commands of `text`, ordered by time; nothing, with `error` naming the line
  /// ("line 3: ..."), when a line is malformed.
  static std::optional<std::vector<ScriptedCommand>> Parse(std::string_view text,
                                                           std::string& error);
  /// Reads and parses a file; `error` also tells when it cannot be read ("cannot be read").
  /// The messages do not name the file: the caller does.
  static std::optional<std::vector<ScriptedCommand>> ParseFile(const std::string& path,
                                                               std::string& error);
  /// Feeds `commands` into `world` from now on, as its game time passes.
  static ScriptedInput& Attach(World& world, std::vector<ScriptedCommand> commands);
  /// "player position X Y Z", "player stamina S", "player crouch true|false" for the
  /// local character, or "player none".
  static std::vector<std::string> Report(World& world);

  ScriptedInput(World& world, std::vector<ScriptedCommand> commands);

  /// Every command has run.
  bool finished() const { return next_ >= commands_.size(); }

  /// After each frame: runs what is due; its keys reach the next frame.
  void LateFrame() override;

 private:
  void Run(const ScriptedCommand& c);
  void Click(const ScriptedCommand& c);
  void Look(const ScriptedCommand& c);
  void HoldStick();

  World& world_;
  std::vector<ScriptedCommand> commands_;
  size_t next_ = 0;
  Vec2 stick_{0, 0};     // the value the scripted finger holds the stick at
  bool lookUp_ = false;  // a look drag waits to be released
};

}  // namespace hollow

#pragma once
// Scripted input: a file of timed commands that play the part of the player's
// fingers and keys, look at the game through reflection and at the screen, and the
// end-of-run report of the local character.
//
//   # seconds  command
//   0.5 key down W          keys by their names in the key table
//   2.0 key up W
//   2.5 click RunButton     a screen button, by its object name (or path)
//   3.0 look 0.5 -0.25      a drag on the look area, in inches of screen
//   3.5 joystick 0 1        the movement stick held at (h, v), each -1..1; 0 0 lets go
//   4.0 print Door Door.speed       prints "4 Door Door.speed = 2" (any registered
//                                   field; Transform.position and .eulerAngles too)
//   4.5 place 1 0 -3 90     puts the character's origin there, facing 90 degrees
//   5.0 aim Door            turns the camera onto the centre of Door's collider
//   5.5 type NameField Ayla fills a text field and ends its edit, as Return does;
//                           on a drop-down it picks the option of that text
//   6.0 log day two         prints "6 day two"
//   6.5 walkto Kitchen 20   walks there on the navigation mesh with the stick and
//                           the look area; prints "T walkto Kitchen: arrived"
//                           (or unreachable, or timeout after 20 s, 30 by default)
//   7.0 screenshot shot.png writes the frame drawn after this moment as PNG (in a
//                           window; headless there is no picture: a warning)
//
// "#" at the start of a line or after a blank starts a comment; blank lines are
// skipped. Times are seconds of game time (real seconds while the game is paused, so a
// script can work the pause menu); commands of the same time run in file order.
// Objects are found when their command runs, so objects made during the run (the
// monster) are found by name too. What print, log and walkto print goes to the output
// (standard output unless set), where the app also prints its report.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/KeyCode.h"
#include "platform/engine/Math.h"
#include "platform/engine/World.h"
#include "tools/WalkTo.h"

namespace hollow {

class CameraLook;
class FixedTouchField;
class Joystick;
class PlayerController;

struct ScriptedCommand {
  enum class Kind : uint8_t {
    KeyDown,
    KeyUp,
    Click,
    Look,
    Joystick,
    Print,
    Place,
    Aim,
    Type,
    Log,
    WalkTo,
    Screenshot
  };
  double seconds = 0;
  Kind kind = Kind::KeyDown;
  KeyCode key = KeyCode::None;  ///< KeyDown, KeyUp
  std::string target;           ///< Click, Print, Aim, Type, WalkTo: an object's name or path
  std::string component;        ///< Print: the component's type name
  std::string field;            ///< Print: the field's name
  std::string text;             ///< Type, Log: the rest of the line; Screenshot: the file
  Vec2 value{0, 0};             ///< Look: inches; Joystick: stick value
  Vec3 position{0};             ///< Place: where the character's origin goes
  float yaw = 0;                ///< Place: degrees, 0 facing +z, positive toward +x
  double limit = WalkTo::kDefaultLimit;  ///< WalkTo: seconds
  int line = 0;                          ///< 1-based line of the file
};

class ScriptedInput : public WorldSystem {
 public:
  static constexpr SystemPhase kPhase = SystemPhase::Input;
  /// Pointer id the scripted finger holds the stick with.
  static constexpr int32_t kStickPointer = 9001;
  /// A walk that gains less than kStuckDistance metres in kStuckSeconds is held up, and
  /// uses what it aims at, at most once every kUseSeconds (a door takes a moment to open).
  static constexpr float kStuckSeconds = 0.75f;
  static constexpr float kStuckDistance = 0.15f;
  static constexpr float kUseSeconds = 2;
  /// Where the lines of print, log and walkto go.
  using Output = std::function<void(const std::string& line)>;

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
  /// local character, or "player none". The run is over: a walk still going reports
  /// its timeout first.
  static std::vector<std::string> Report(World& world);

  ScriptedInput(World& world, std::vector<ScriptedCommand> commands);
  ~ScriptedInput() override;

  /// Replaces the output (standard output, flushed line by line).
  void SetOutput(Output output) { output_ = std::move(output); }

  /// Adds commands whose times count from now (commands arriving while the game runs).
  void Append(std::vector<ScriptedCommand> commands);

  /// Runs `command` at once, whatever its time: a player made of code (a bot) uses the
  /// same thumbs as a script.
  void RunNow(const ScriptedCommand& command) { Run(command); }

  /// The local character; nullptr while there is none.
  static PlayerController* LocalCharacter(World& world);
  static CameraLook* LookOf(PlayerController& pc);
  /// Where the capsule's bottom is; the origin without one.
  static Vec3 Feet(PlayerController& pc);
  /// Degrees, 0 facing +z, positive toward +x.
  static float YawOf(const Transform& t);
  /// The middle of an object's collider (its own, else its first child's); its position
  /// when it has none.
  static Vec3 CentreOf(Object& o);
  /// Turns the character and its camera so the aim ray goes through `point`.
  static void AimAt(PlayerController& pc, CameraLook& look, Vec3 point);

  /// Every command has run and no walk is going.
  bool finished() const { return next_ >= commands_.size() && !walk_; }

  /// After each frame: runs what is due and steers a walk; its input reaches the next
  /// frame.
  void LateFrame() override;
  /// The run ends: a walk still going reports its timeout.
  void EndRun();

 private:
  struct Walk;

  void Run(const ScriptedCommand& c);
  void Click(const ScriptedCommand& c);
  void Look(const ScriptedCommand& c);
  void Print(const ScriptedCommand& c);
  void Place(const ScriptedCommand& c);
  void Aim(const ScriptedCommand& c);
  void Type(const ScriptedCommand& c);
  void StartWalk(const ScriptedCommand& c);
  void Screenshot(const ScriptedCommand& c);
  /// Writes the picture asked for once the renderer has drawn the frame after it.
  void TakeScreenshot();
  void StepWalk();
  /// Uses what the aim rests on when the walk has been held up for a while.
  void OpenWhatHoldsUp(Walk& w, PlayerController& pc, Vec3 feet, float dt);
  void EndWalk(const char* outcome);
  void HoldStick();
  void LetGoOfStick();
  void DragLook(float inches);
  /// The screen's look area and stick (one of each), found once and kept while they live;
  /// without `includeInactive`, nullptr while hidden.
  FixedTouchField* LookArea(bool includeInactive = false);
  Joystick* Stick(bool includeInactive = false);
  void Say(const std::string& line);
  void Warn(const ScriptedCommand& c, const std::string& what);

  World& world_;
  std::vector<ScriptedCommand> commands_;
  size_t next_ = 0;
  Output output_;
  Vec2 stick_{0, 0};        // the value the scripted finger holds the stick at
  Vec2 walkStick_{0, 0};    // the value a walk holds it at, while one goes
  bool stickDown_ = false;  // the scripted finger is on the stick
  bool lookUp_ = false;     // a look drag waits to be released
  bool dragging_ = false;   // a walk holds the look area down
  std::unique_ptr<Walk> walk_;
  std::optional<ScriptedCommand> screenshot_;  // waits for the frame to be drawn
  double clock_;  // the script's seconds: game time, and real time while paused
  double seen_;   // the game time at the last frame
  Ref<FixedTouchField> lookArea_;
  Ref<Joystick> stickControl_;
};

}  // namespace hollow

/*
 * Plays a script of timed commands into a running World as a player's hands would. Parse turns
 * text into commands sorted by time; each LateFrame moves the script's own clock on and runs those
 * that have come due, with next_ marking the first not yet run. Most commands finish at once, but
 * a walk, a held joystick, a look drag and a screenshot reach over several frames, so their state
 * is kept in members and carried on or wound up in later passes. Answers go out through Say,
 * trouble goes to the log through Warn, and Report ends what is still open before it describes the
 * local character.
 */
#include "tools/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "interaction/InteractMain.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Utf8.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"
#include "player/CameraLook.h"
#include "player/PlayerController.h"
#include "session/PlayerManager.h"
#include "ui/FixedTouchField.h"
#include "ui/TouchController.h"

namespace hollow {
namespace {

// Splits at blanks, tabs and carriage returns, so files with Windows line ends read the same. The
// words are views into `s`, which must outlive them; Parse also relies on this to work out where
// in the line a word stands.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

bool Number(std::string_view word, double& out) {
  std::string text(word);
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // The whole word must be a finite number: "1.5" passes, while "1.5s", "inf" and "nan" are
  // refused. `out` is written even on failure, so callers look at it only after true.
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out);
}

std::string Fixed(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// Seconds as the output writes them: at most three decimals, no trailing zeros.
std::string TimeText(double t) {
  // 2.5 goes from "2.500" to "2.5", and 3 from "3.000" through "3." to "3". The point stops the
  // stripping, so 10 keeps its own zero. A tiny negative time would end as "-0", hence the last
  // check.
  std::string s = Fixed(static_cast<float>(t));
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// Six significant digits at most: 0.1f shows as 0.1 and 1234567 as 1.23457e+06.
std::string Number(float v) {
  if (v == 0) v = 0;  // no "-0"
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Climbs from the parent to the root, putting each name in front. FindObject reads such a path
// back, but siblings of the same name share one, and then the first found is meant.
std::string PathOf(const Object& o) {
  std::string path = o.name();
  for (Transform* t = o.transform()->parent(); t; t = t->parent())
    path = t->object()->name() + "/" + path;
  return path;
}

// A field's value as print shows it: numbers short, objects by their path.
std::string Shown(const Value& v, const FieldType& type) {
  if (type.kind == FieldType::Kind::Event) return "(event)";
  switch (v.kind()) {
    case Value::Kind::Float:
      return Number(*v.asFloat());
    case Value::Kind::Vec3: {
      Vec3 p = *v.asVec3();
      return "(" + Number(p.x) + ", " + Number(p.y) + ", " + Number(p.z) + ")";
    }
    case Value::Kind::Quat: {
      Quat q = *v.asQuat();
      return "(" + Number(q.x) + ", " + Number(q.y) + ", " + Number(q.z) + ", " + Number(q.w) + ")";
    }
    case Value::Kind::Object: {
      // A reference that was never set and one whose object is gone both show as "none".
      Object* o = v.asObject()->get();
      return o ? PathOf(*o) : "none";
    }
    case Value::Kind::Component: {
      Component* c = v.asComponent()->get();
      return c ? PathOf(*c->object()) + " (" + c->Type().name() + ")" : "none";
    }
    case Value::Kind::List: {
      // The items go through this same function under a type built from the list's element kind,
      // so objects in a list show as paths too.
      FieldType element{type.element, type.element, type.componentType};
      std::string out = "[";
      for (const Value& item : *v.asList()) {
        if (out.size() > 1) out += ", ";
        out += Shown(item, element);
      }
      return out + "]";
    }
    default:
      return v.describe();
  }
}

// An object by name or path ("Parent/Child"): an active one first, as World::Find
// finds it, else any, hidden ones included, whose path may start below the roots.
Object* FindObject(World& world, std::string_view name) {
  if (Object* o = world.Find(name)) return o;
  // World::Find has had the name as written; for the wider search a leading slash is dropped,
  // since the first part is compared with plain object names.
  if (!name.empty() && name.front() == '/') name.remove_prefix(1);
  size_t slash = name.find('/');
  std::string_view head = name.substr(0, slash);
  // A depth-first search with its own stack. Roots and children are pushed in reverse so that they
  // come off in scene order, which makes the first match the topmost one in the hierarchy.
  std::vector<Transform*> open(world.roots().rbegin(), world.roots().rend());
  while (!open.empty()) {
    Transform* t = open.back();
    open.pop_back();
    Object* o = t->object();
    if (o->name() == head && !o->destroying()) {
      if (slash == std::string_view::npos) return o;
      // A match of the first part alone does not end the search: for "Hall/Door", a Hall without a
      // Door below it is passed over and the next Hall is tried.
      if (Transform* below = t->Find(name.substr(slash + 1))) return below->object();
    }
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) open.push_back(*it);
  }
  return nullptr;
}

// The one control of type T on the screen, found once and kept while it lives;
// without `includeInactive`, nullptr while it is hidden.
template <class T>
T* Kept(World& world, Ref<T>& kept, bool includeInactive) {
  T* control = kept.get();
  // The search runs again when the kept control has gone, as after a change of scene. It takes in
  // hidden controls, so one that is merely switched off is remembered and not looked up on each
  // call.
  if (!control || control->destroying()) {
    control = world.FindObjectOfType<T>(true);
    kept = control;
  }
  return control && (includeInactive || control->isActiveAndEnabled()) ? control : nullptr;
}

// Used only in Parse's message about an unknown verb. A new verb needs its branch in Parse, its
// case in Run and its name here.
const char* const kVerbs =
    "key, click, look, joystick, print, place, aim, type, log, walkto or screenshot";

}  // namespace

// The player manager's character comes first. Without a manager, or with none set there, the scene
// is searched for a controller whose view is ours. If the manager's own character is being
// destroyed the answer is nullptr, with no second search.
PlayerController* ScriptedInput::LocalCharacter(World& world) {
  PlayerController* player = nullptr;
  if (PlayerManager* director = PlayerManager::instance)
    player = director->CurrentPlayerController.get();
  if (!player)
    for (PlayerController* c : world.FindObjectsOfType<PlayerController>(true))
      if (c->PV && c->PV->isMine() && !c->destroying()) player = c;
  if (!player || player->destroying()) return nullptr;
  return player;
}

// The touch controller's look is preferred, as that is the one the look area is tied to; the
// search below the character also finds a look that is switched off.
CameraLook* ScriptedInput::LookOf(PlayerController& pc) {
  if (TouchController* touch = pc.touchController.get())
    if (CameraLook* look = touch->_CameraLook.get()) return look;
  return pc.GetComponentInChildren<CameraLook>(true);
}

// The lowest point of the character's capsule. A capsule is never shorter than its two round ends,
// so height 0.5 with radius 0.5 counts as 1. With its middle at y = 1, height 2 and scale 1, the
// feet are at y = 0. Without a controller the origin has to do.
Vec3 ScriptedInput::Feet(PlayerController& pc) {
  Transform* t = pc.transform();
  auto* cc = pc.GetComponent<CharacterController>();
  if (!cc) return t->position();
  Vec3 scale = t->lossyScale();
  Vec3 middle = t->position() + t->rotation() * (scale * cc->center);
  float half = std::max(cc->height, 2 * cc->radius) * std::fabs(scale.y) * 0.5f;
  return middle - Vec3(0, half, 0);
}

// Degrees about the vertical axis: 0 faces +z and 90 faces +x, the same sense as the yaw that
// Place and AimAt hand to math::Euler.
float ScriptedInput::YawOf(const Transform& t) {
  Vec3 f = t.forward();
  return std::atan2(f.x, f.z) * math::kRad2Deg;
}

// The point that aiming and walking go for. An object's origin may lie at its edge, so the middle
// of its own collider is used, then that of one below it, and the origin only when there is no
// collider.
Vec3 ScriptedInput::CentreOf(Object& o) {
  auto* collider = o.GetComponent<Collider>();
  if (!collider) collider = o.GetComponentInChildren<Collider>();
  if (!collider) return o.transform()->position();
  Vec3 local = collider->shape().center;
  // For a mesh the middle of its bounds is taken: vertices from x = 0 to x = 2 give x = 1, however
  // unevenly they are spread.
  if (auto* mesh = dynamic_cast<MeshCollider*>(collider); mesh && !mesh->vertices.empty()) {
    Vec3 lo = mesh->vertices.front(), hi = lo;
    for (Vec3 v : mesh->vertices) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    local = (lo + hi) * 0.5f;
  }
  return collider->transform()->TransformPoint(local);
}

// What one walkto remembers from frame to frame. StartWalk makes it and EndWalk destroys it; in
// between StepWalk owns the steering and OpenWhatHoldsUp the timers at the end.
struct ScriptedInput::Walk {
  explicit Walk(const ScriptedCommand& c)
      : target(c.target), steer(Vec3(0), c.limit), line(c.line) {}
  std::string target;  // as the script names it
  ObjectRef object;    // found once the character is there, followed while it lives
  WalkTo steer;
  bool started = false;  // planned
  int line;
  // Held up (a closed door across the path): where the feet were a while ago.
  Vec3 checkpoint{0};
  float sinceCheckpoint = 0;
  float sinceUse = 0;
  bool aimedToUse = false;  // turned to a usable thing; press once the aim ray is on it
};

// One bad line refuses the whole text, with its number in `error`; no partial list is returned.
// Blank and comment lines are skipped but counted, so the numbers match what an editor shows.
std::optional<std::vector<ScriptedCommand>> ScriptedInput::Parse(std::string_view text,
                                                                 std::string& error) {
  std::vector<ScriptedCommand> out;
  int lineNumber = 0;
  size_t pos = 0;
  // `<=` lets a last line without a line break be read. A text that ends in a break yields one
  // more empty line, which is skipped, and `pos` then passes the end.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    // A comment starts a line or follows a blank, so that typed text may hold a '#'.
    for (size_t hash = line.find('#'); hash != std::string_view::npos;
         hash = line.find('#', hash + 1))
      if (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t') {
        // In "1 type Name a#b # note" the first '#' follows a letter and stays, while the second
        // follows a blank and cuts off the note.
        line = line.substr(0, hash);
        break;
      }
    std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;

    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNumber) + ": " + why;
      return std::nullopt;
    };
    // Checked after the comment is cut off, so only the part that is used has to be valid.
    if (!IsValidUtf8(line)) return fail("not valid UTF-8 text");
    // Words from the i-th to the last, as written, so that names and text may hold blanks.
    auto rest = [&](size_t i) {
      if (i >= w.size()) return std::string();
      // Both words are views into `line`, so the distance between the pointers is an offset in it.
      // For "2 log hello   there", rest(2) gives "hello   there" with its three blanks kept.
      size_t from = w[i].data() - line.data();
      size_t to = w.back().data() + w.back().size() - line.data();
      return std::string(line.substr(from, to - from));
    };
    ScriptedCommand c;
    c.line = lineNumber;
    if (!Number(w[0], c.seconds) || c.seconds < 0)
      return fail("\"" + std::string(w[0]) + "\" is not a time in seconds (0 or more)");
    if (w.size() < 2) return fail("a command must follow the time");
    std::string_view verb = w[1];
    if (verb == "key") {
      if (w.size() != 4 || (w[2] != "down" && w[2] != "up"))
        return fail("expected \"key down NAME\" or \"key up NAME\"");
      std::optional<KeyCode> key = KeyFromName(w[3]);
      if (!key || *key == KeyCode::None)
        return fail("\"" + std::string(w[3]) + "\" names no key of the key table");
      c.kind = w[2] == "down" ? ScriptedCommand::Kind::KeyDown : ScriptedCommand::Kind::KeyUp;
      c.key = *key;
    } else if (verb == "click") {
      if (w.size() < 3) return fail("expected \"click OBJECTNAME\"");
      c.kind = ScriptedCommand::Kind::Click;
      c.target = rest(2);
    } else if (verb == "look" || verb == "joystick") {
      // The two verbs share a form but not a unit: look takes inches of drag, without bound, while
      // joystick takes a share of the stick's range on each axis. The axes are checked one by one,
      // so 1 1 is allowed.
      double x = 0, y = 0;
      if (w.size() != 4 || !Number(w[2], x) || !Number(w[3], y))
        return fail("expected \"" + std::string(verb) + " X Y\" with two numbers");
      if (verb == "joystick" && (std::fabs(x) > 1 || std::fabs(y) > 1))
        return fail("joystick values lie between -1 and 1");
      c.kind = verb == "look" ? ScriptedCommand::Kind::Look : ScriptedCommand::Kind::Joystick;
      c.value = {static_cast<float>(x), static_cast<float>(y)};
    } else if (verb == "print") {
      // The last word is COMPONENT.FIELD, split at its first dot, with something needed on both
      // sides. Everything between the verb and that word is the object, so its name may hold
      // blanks.
      size_t dot = w.size() >= 4 ? w.back().find('.') : std::string_view::npos;
      if (dot == std::string_view::npos || dot == 0 || dot + 1 == w.back().size())
        return fail("expected \"print OBJECT COMPONENT.FIELD\"");
      c.kind = ScriptedCommand::Kind::Print;
      c.component = std::string(w.back().substr(0, dot));
      c.field = std::string(w.back().substr(dot + 1));
      std::string object = rest(2);
      // For "3 print Main Door Transform.position" this leaves "Main Door " and the loop drops the
      // blank. At least four words were required, so the target holds a name and the loop cannot
      // run it empty.
      c.target = object.substr(0, object.size() - w.back().size());
      while (c.target.back() == ' ' || c.target.back() == '\t') c.target.pop_back();
    } else if (verb == "place") {
      double p[4];
      // The word count is tested first, which is what makes reading w[2] to w[5] valid.
      if (w.size() != 6 || !Number(w[2], p[0]) || !Number(w[3], p[1]) || !Number(w[4], p[2]) ||
          !Number(w[5], p[3]))
        return fail("expected \"place X Y Z YAW\" with four numbers");
      c.kind = ScriptedCommand::Kind::Place;
      c.position =
          Vec3(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
      c.yaw = static_cast<float>(p[3]);
    } else if (verb == "aim") {
      if (w.size() < 3) return fail("expected \"aim OBJECT\"");
      c.kind = ScriptedCommand::Kind::Aim;
      c.target = rest(2);
    } else if (verb == "type") {
      if (w.size() < 3) return fail("expected \"type OBJECT TEXT\"");
      c.kind = ScriptedCommand::Kind::Type;
      // The target is a single word here, because everything after it is text. With no text given,
      // `c.text` is empty and the field is cleared.
      c.target = std::string(w[2]);
      c.text = rest(3);
    } else if (verb == "log") {
      if (w.size() < 3) return fail("expected \"log TEXT\"");
      c.kind = ScriptedCommand::Kind::Log;
      c.text = rest(2);
    } else if (verb == "walkto") {
      if (w.size() != 3 && w.size() != 4) return fail("expected \"walkto OBJECT [SECONDS]\"");
      // The target is a single word, as a number may follow it. Without that number `c.limit`
      // keeps its default.
      if (w.size() == 4 && (!Number(w[3], c.limit) || c.limit <= 0))
        return fail("the time limit of walkto is a number of seconds above 0");
      c.kind = ScriptedCommand::Kind::WalkTo;
      c.target = std::string(w[2]);
    } else if (verb == "screenshot") {
      if (w.size() < 3) return fail("expected \"screenshot FILE\"");
      c.kind = ScriptedCommand::Kind::Screenshot;
      c.text = rest(2);
    } else {
      return fail("unknown command \"" + std::string(verb) + "\" (" + kVerbs + ")");
    }
    out.push_back(std::move(c));
  }
  // Stable, so commands of the same time run in the order they were written: "1 key down W"
  // followed by "1 key up W" stays a press and then a release.
  std::stable_sort(out.begin(), out.end(), [](const ScriptedCommand& a, const ScriptedCommand& b) {
    return a.seconds < b.seconds;
  });
  error.clear();
  return out;
}

std::optional<std::vector<ScriptedCommand>> ScriptedInput::ParseFile(const std::string& path,
                                                                     std::string& error) {
  std::error_code ec;
  std::ifstream in;
  // A folder or a missing path is never opened and ends in the same "cannot be read" message. The
  // form with an error code reports trouble without throwing.
  if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    error = "cannot be read";
    return std::nullopt;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot be read";
    return std::nullopt;
  }
  return Parse(text, error);
}

ScriptedInput& ScriptedInput::Attach(World& world, std::vector<ScriptedCommand> commands) {
  return world.AddSystem<ScriptedInput>(world, std::move(commands));
}

// The script's clock starts at the World's time, not at 0. Commands handed over here are therefore
// timed on the World's clock: attached at 5 s, a command for second 2 is already due in the first
// pass.
ScriptedInput::ScriptedInput(World& world, std::vector<ScriptedCommand> commands)
    : world_(world),
      commands_(std::move(commands)),
      clock_(world.time().time),
      seen_(world.time().time) {}

ScriptedInput::~ScriptedInput() = default;

void ScriptedInput::Append(std::vector<ScriptedCommand> commands) {
  // Times that arrive while running count from now: at clock 12.5 a command for second 1 becomes
  // due at 13.5.
  for (ScriptedCommand& c : commands) c.seconds += clock_;
  commands_.insert(commands_.end(), commands.begin(), commands.end());
  // Only the part from next_ on is sorted. Moving commands across that mark would run one twice or
  // drop another.
  std::stable_sort(commands_.begin() + static_cast<std::ptrdiff_t>(next_), commands_.end(),
                   [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
}

void ScriptedInput::LateFrame() {
  World::Scope scope(&world_);
  // Comes before this pass's commands, so a picture asked for in an earlier pass shows nothing of
  // what they do.
  TakeScreenshot();
  // A paused game holds its clock, not the player's hands: while the time scale is 0
  // the script's clock runs on the frames' real seconds.
  const Time& time = world_.time();
  clock_ += time.timeScale > 0 ? time.time - seen_ : time.unscaledDeltaTime;
  // Kept up during a pause too, so that the clock does not jump when time runs again.
  seen_ = time.time;
  // The finger that Look put down is lifted one pass later, which gives the look area a frame in
  // which to read the mouse's movement.
  if (lookUp_) {
    lookUp_ = false;
    if (auto* field = LookArea()) {
      PointerEventData up;
      up.position = world_.input().mousePosition();
      field->OnPointer(PointerEvent::Up, up);
    }
  }
  double now = clock_;
  // A long frame can make several commands due, and they all run in this pass, in order. The walk
  // comes after them, so a walkto takes its first step at once, and HoldStick comes last because
  // it passes on what both have set.
  while (next_ < commands_.size() && commands_[next_].seconds <= now + 1e-9)
    Run(commands_[next_++]);
  if (walk_) StepWalk();
  HoldStick();
}

// Winds up what is still open: the waiting picture is taken and an unfinished walk is reported as
// a timeout. Commands that have not come due are not run.
void ScriptedInput::EndRun() {
  World::Scope scope(&world_);
  TakeScreenshot();
  if (walk_) EndWalk(WalkTo::OutcomeName(WalkTo::Outcome::Timeout));
  HoldStick();
}

// Hands a due command to its method. A failure inside one gives a warning or an output line and
// does not stop the script.
void ScriptedInput::Run(const ScriptedCommand& c) {
  switch (c.kind) {
    case ScriptedCommand::Kind::KeyDown:
    case ScriptedCommand::Kind::KeyUp:
      world_.input().PushKey(c.key, c.kind == ScriptedCommand::Kind::KeyDown);
      return;
    case ScriptedCommand::Kind::Click:
      Click(c);
      return;
    case ScriptedCommand::Kind::Look:
      Look(c);
      return;
    case ScriptedCommand::Kind::Joystick:
      // Only remembered here. HoldStick applies it on each pass until another joystick command
      // replaces it, so "joystick 0 0" is what lets go.
      stick_ = c.value;
      return;
    case ScriptedCommand::Kind::Print:
      Print(c);
      return;
    case ScriptedCommand::Kind::Place:
      Place(c);
      return;
    case ScriptedCommand::Kind::Aim:
      Aim(c);
      return;
    case ScriptedCommand::Kind::Type:
      Type(c);
      return;
    case ScriptedCommand::Kind::Log:
      // Prints the command's own time, not the clock's, so the text does not depend on which frame
      // got to it.
      Say(TimeText(c.seconds) + " " + c.text);
      return;
    case ScriptedCommand::Kind::WalkTo:
      StartWalk(c);
      return;
    case ScriptedCommand::Kind::Screenshot:
      Screenshot(c);
      return;
  }
}

// Only notes the request; TakeScreenshot carries it out at the start of the next pass or in
// EndRun. Without a renderer, as in a run without a window, it warns at once.
void ScriptedInput::Screenshot(const ScriptedCommand& c) {
  if (!world_.system<Renderer>()) {
    Warn(c, "no window, so no picture for " + c.text + "; screenshot skipped");
    return;
  }
  TakeScreenshot();  // one asked for in the same frame is not lost
  screenshot_ = c;
}

void ScriptedInput::TakeScreenshot() {
  if (!screenshot_) return;
  ScriptedCommand c = std::move(*screenshot_);
  // The request is cleared before the attempt, so a picture that fails is warned about once and
  // not tried again on each pass.
  screenshot_.reset();
  Renderer* renderer = world_.system<Renderer>();
  if (!renderer || renderer->frames() == 0) {
    Warn(c, "no frame drawn yet for " + c.text + "; screenshot skipped");
    return;
  }
  std::string error;
  if (!renderer->Screenshot(c.text, &error)) Warn(c, error);
}

// Goes to output_ when one is set, otherwise to standard output. The flush lets a program reading
// through a pipe see each line as it comes.
void ScriptedInput::Say(const std::string& line) {
  if (output_) {
    output_(line);
    return;
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void ScriptedInput::Warn(const ScriptedCommand& c, const std::string& what) {
  world_.log().Warning("script line " + std::to_string(c.line) + ": " + what);
}

// Buttons are clicked through their own Click, which may refuse. An object without a Button can
// still be pressed if it has an EventTrigger.
void ScriptedInput::Click(const ScriptedCommand& c) {
  Object* o = FindObject(world_, c.target);
  auto* button = o ? o->GetComponent<Button>() : nullptr;
  if (button) {
    if (!button->Click()) Warn(c, "\"" + c.target + "\" cannot be clicked now");
    return;
  }
  // A press-and-hold area (InteractButton) listens for the finger itself: put one
  // down and lift it again.
  auto* trigger = o ? o->GetComponent<EventTrigger>() : nullptr;
  if (!trigger) {
    Warn(c, "no button \"" + c.target + "\" on the screen; click skipped");
    return;
  }
  // FindObject also returns hidden objects, so whether this one is on the screen has to be checked
  // here.
  if (!o->activeInHierarchy() || !trigger->enabled()) {
    Warn(c, "\"" + c.target + "\" cannot be clicked now");
    return;
  }
  PointerEventData finger;
  trigger->OnPointer(PointerEvent::Down, finger);
  trigger->OnPointer(PointerEvent::Up, finger);
}

void ScriptedInput::Look(const ScriptedCommand& c) {
  auto* field = LookArea();
  if (!field) {
    Warn(c, "no look area on the screen; look skipped");
    return;
  }
  // The mouse drags the area: the field reads the mouse for pointers below 0, and
  // no button sees a press.
  Input& input = world_.input();
  Vec2 start = input.mousePosition();
  PointerEventData down;
  down.position = down.pressPosition = start;
  // The area may still be held by a walk's drag or by an earlier look in the same pass. Lifting
  // first makes the new press start from the present mouse position.
  if (field->Pressed) field->OnPointer(PointerEvent::Up, down);
  field->OnPointer(PointerEvent::Down, down);
  // The first move sets the starting point and the second makes the drag. Inches times dots per
  // inch are pixels: "look 0.5 0" on a 160 dpi screen moves the mouse 80 pixels along x.
  input.PushMouseMove(start);
  input.PushMouseMove(start + c.value * FixedTouchField::ScreenDpi(world_));
  lookUp_ = true;
}

// Each print gives exactly one output line, with the value or with the reason there is none, so
// whoever reads the output can count on an answer.
void ScriptedInput::Print(const ScriptedCommand& c) {
  std::string head = TimeText(c.seconds) + " " + c.target + " " + c.component + "." + c.field;
  Object* o = FindObject(world_, c.target);
  if (!o) {
    Say(head + ": no object \"" + c.target + "\"");
    return;
  }
  // These values come from Transform's methods and are not looked up as fields. Another name falls
  // through to the general lookup below.
  if (c.component == "Transform") {
    const Transform& t = *o->transform();
    std::optional<Vec3> v;
    if (c.field == "position") v = t.position();
    if (c.field == "eulerAngles") v = t.eulerAngles();
    if (c.field == "localPosition") v = t.localPosition();
    if (c.field == "localEulerAngles") v = t.localEulerAngles();
    if (c.field == "localScale") v = t.localScale();
    if (v) {
      Say(head + " = " + Shown(Value(*v), FieldTraits<Vec3>::Type()));
      return;
    }
  }
  const TypeInfo* type = TypeInfo::Find(c.component);
  if (!type) {
    Say(head + ": no component type \"" + c.component + "\"");
    return;
  }
  Component* component = o->GetComponent(*type);
  if (!component) {
    Say(head + ": \"" + c.target + "\" has no " + c.component);
    return;
  }
  // Asks the type of the component that was found, which may be more specific than the one the
  // script named.
  const FieldInfo* field = component->Type().FindField(c.field);
  if (!field) {
    Say(head + ": " + c.component + " has no field \"" + c.field + "\"");
    return;
  }
  Say(head + " = " + Shown(field->get(*component), field->type));
}

void ScriptedInput::Place(const ScriptedCommand& c) {
  PlayerController* pc = LocalCharacter(world_);
  if (!pc) {
    Warn(c, "no character to place; place skipped");
    return;
  }
  // The position is that of the character's origin, not of its feet. Pitch and roll of the body
  // are set to zero.
  pc->transform()->SetPositionAndRotation(c.position, math::Euler(0, c.yaw, 0));
  // The mover takes the capsule there (out of what it would stand in), so the physics
  // sees it there and its triggers report at the next step.
  if (auto* cc = pc->GetComponent<CharacterController>(); cc && cc->isActiveAndEnabled())
    cc->Move(Vec3(0));
}

// Turns the character once, towards where the target is now, and does not follow it. It sets the
// angles directly, so it works without a look area on the screen.
void ScriptedInput::Aim(const ScriptedCommand& c) {
  PlayerController* pc = LocalCharacter(world_);
  CameraLook* look = pc ? LookOf(*pc) : nullptr;
  if (!look) {
    Warn(c,
         pc ? "the character has no camera look; aim skipped" : "no character to aim; aim skipped");
    return;
  }
  Object* o = FindObject(world_, c.target);
  if (!o) {
    Warn(c, "no object \"" + c.target + "\"; aim skipped");
    return;
  }
  AimAt(*pc, *look, CentreOf(*o));
}

void ScriptedInput::AimAt(PlayerController& pc, CameraLook& look, Vec3 point) {
  Transform* camera = look.transform();
  Transform* body = look.PlayerBody ? look.PlayerBody.get() : pc.transform();
  // Turning the body moves a camera that sits off its axis: a second pass settles it.
  for (int pass = 0; pass < 2; ++pass) {
    Vec3 d = point - camera->position();
    float across = std::sqrt(d.x * d.x + d.z * d.z);
    // A point straight above or below has no direction to turn to, so the body keeps its yaw.
    if (across > 1e-4f) body->setRotation(math::Euler(0, std::atan2(d.x, d.z) * math::kRad2Deg, 0));
    // Looking down is positive, hence the minus sign: a point 1 m ahead and 1 m up gives -45. The
    // angle goes to the look's field and to the camera, so that the two agree.
    look.XRotation = math::Clamp(-std::atan2(d.y, across) * math::kRad2Deg, -90, 90);
    camera->setLocalEulerAngles({look.XRotation, 0, 0});
  }
}

// Serves text fields and drop-downs. The text field is looked for first, so an object with both is
// typed into.
void ScriptedInput::Type(const ScriptedCommand& c) {
  Object* o = FindObject(world_, c.target);
  auto* field = o ? o->GetComponent<InputField>() : nullptr;
  if (auto* list = o && !field ? o->GetComponent<Dropdown>() : nullptr) {
    // A drop-down takes the option of that text, as a finger picking it would.
    auto it = std::find(list->options.begin(), list->options.end(), c.text);
    // The option's text must match exactly; the list is then set by the option's index.
    if (it == list->options.end() || !list->IsInteractable())
      Warn(c, "\"" + c.target + "\" has no option \"" + c.text + "\" to pick now");
    else
      list->SetValue(static_cast<int>(it - list->options.begin()));
    return;
  }
  if (!field) {
    Warn(c, "no text field \"" + c.target + "\" on the screen; type skipped");
    return;
  }
  if (!field->IsInteractable()) {
    Warn(c, "\"" + c.target + "\" cannot be typed into now");
    return;
  }
  // As a finger would: the field takes the keyboard, gets the text and, on Return,
  // ends its edit.
  field->ActivateInputField();
  field->SetText(c.text);
  // A field that did not take the focus has no edit to end, so its listeners are called directly.
  // They get the field's own text, which need not be what the script gave.
  if (field->isFocused())
    field->DeactivateInputField();
  else
    field->onEndEdit.Invoke(Value(field->text));
}

// There is one walk at a time. A new walkto ends the one before it as a timeout, so each walkto
// that was started gets its outcome line.
void ScriptedInput::StartWalk(const ScriptedCommand& c) {
  if (walk_) EndWalk(WalkTo::OutcomeName(WalkTo::Outcome::Timeout));
  walk_ = std::make_unique<Walk>(c);
}

// One frame of the walk: wait for the character, find the target once, then steer and pass the
// result on as stick and look movement. The stick is centred first, so a frame that returns early
// does not keep pushing.
void ScriptedInput::StepWalk() {
  Walk& w = *walk_;
  float dt = world_.time().deltaTime;
  NavWorld* nav = world_.system<NavWorld>();
  const NavMesh* mesh = nav ? nav->mesh() : nullptr;
  PlayerController* pc = LocalCharacter(world_);
  walkStick_ = {0, 0};
  // Until the scene and its character are there (the character comes a moment after
  // the scene) the clock runs; then the target is looked for.
  if (!pc || world_.scenes().loading()) {
    // Waiting uses up the walk's time limit, so a character that never comes ends the walk instead
    // of holding the script for good.
    w.steer.Wait(dt);
    if (!w.steer.walking()) EndWalk(WalkTo::OutcomeName(w.steer.outcome()));
    return;
  }
  // Asks whether a target was ever set, not whether it still lives. One that is destroyed on the
  // way is not searched for again, and the walk goes on to its last known place.
  if (!w.object.wasSet()) {
    Object* o = FindObject(world_, w.target);
    if (!o || !mesh) {
      world_.log().Warning(
          "script line " + std::to_string(w.line) + ": " +
          (o ? "no navigation mesh to walk on" : "no object \"" + w.target + "\" to walk to"));
      EndWalk(WalkTo::OutcomeName(WalkTo::Outcome::Unreachable));
      return;
    }
    w.object = o;
  }
  // Read anew on each frame, so a moving target is followed. It has to come before Start, which is
  // given only the mesh and the feet.
  if (Object* o = w.object.get()) w.steer.SetTarget(CentreOf(*o));
  if (!mesh) {
    w.steer.Wait(dt);
  } else {
    Vec3 feet = Feet(*pc);
    if (!w.started) {
      w.started = true;
      w.steer.Start(*mesh, feet);
    }
    WalkTo::Controls controls = w.steer.Steer(*mesh, feet, YawOf(*pc->transform()), dt);
    walkStick_ = controls.stick;
    OpenWhatHoldsUp(w, *pc, feet, dt);
    // The look area turns the body by a fixed angle per inch, a frame or two later.
    CameraLook* look = LookOf(*pc);
    // Degrees divided by degrees per inch give the drag: a turn of 30 at 60 per inch is half an
    // inch. The test for above 0 also guards the division.
    if (look && look->DegreesPerInch() > 0 && controls.turn != 0)
      DragLook(controls.turn / look->DegreesPerInch());
  }
  // EndWalk destroys the walk that `w` refers to, so nothing may use `w` after this.
  if (!w.steer.walking()) EndWalk(WalkTo::OutcomeName(w.steer.outcome()));
}

// Gets a walk past a shut door over several frames: it notices that the feet hardly move, turns to
// the nearest usable thing ahead, and presses in the next frame.
void ScriptedInput::OpenWhatHoldsUp(Walk& w, PlayerController& pc, Vec3 feet, float dt) {
  auto* driver = pc.GetComponent<InteractMain>();
  CameraLook* look = LookOf(pc);
  if (!driver || !look) return;
  // Aimed a frame ago: press, as a thumb on the interact button would.
  if (w.aimedToUse) {
    w.aimedToUse = false;
    driver->Interact();
    return;
  }
  w.sinceCheckpoint += dt;
  w.sinceUse += dt;
  if (w.sinceCheckpoint < kStuckSeconds) return;
  Vec3 moved = feet - w.checkpoint;
  // Only movement across the ground counts, measured once per kStuckSeconds from the last
  // checkpoint, so a character that bobs up and down in one place is still stuck.
  bool stuck = std::sqrt(moved.x * moved.x + moved.z * moved.z) < kStuckDistance;
  w.checkpoint = feet;
  w.sinceCheckpoint = 0;
  // kUseSeconds must also have passed since the last thing was aimed at, so that it is not pressed
  // again straight away.
  if (!stuck || w.sinceUse < kUseSeconds) return;
  // The navigation mesh runs through doorways whether their doors are shut or not: a
  // player held up looks at the usable thing in front and presses the button.
  Vec3 eye = look->transform()->position();
  Vec3 ahead = pc.transform()->rotation() * Vec3(0, 0, 1);
  Collider* best = nullptr;
  float bestDistance = driver->RaycastDistance;
  for (Collider* c : Physics::OverlapSphere(eye, driver->RaycastDistance, driver->Mask)) {
    if (c->object()->tag() != "Interact") continue;
    Vec3 d = CentreOf(*c->object()) - eye;
    float distance = glm::length(d);
    // Keeps the nearest thing whose centre is in front of the body. The limit starts at the ray's
    // reach, so something that touches the sphere but has its centre farther off is left out.
    if (distance < bestDistance && glm::dot(Vec3(d.x, 0, d.z), ahead) > 0) {
      best = c;
      bestDistance = distance;
    }
  }
  if (!best) return;
  w.sinceUse = 0;
  AimAt(pc, *look, CentreOf(*best->object()));
  w.aimedToUse = true;
}

// Needs a walk to be there. It writes the outcome line, centres the walk's stick and lifts the
// finger that DragLook holds, even if the look area has been hidden meanwhile; otherwise the area
// would stay pressed.
void ScriptedInput::EndWalk(const char* outcome) {
  Say(TimeText(clock_) + " walkto " + walk_->target + ": " + outcome);
  walk_.reset();
  walkStick_ = {0, 0};
  if (dragging_) {
    dragging_ = false;
    if (auto* field = LookArea(true)) {
      PointerEventData up;
      up.position = world_.input().mousePosition();
      field->OnPointer(PointerEvent::Up, up);
    }
  }
}

void ScriptedInput::DragLook(float inches) {
  auto* field = LookArea();
  if (!field) return;  // hidden: the stick alone steers
  Input& input = world_.input();
  Vec2 at = input.mousePosition();
  // Presses once and then only moves, so the turn is one long drag. If a look command has lifted
  // the finger in between, Pressed is false and the area is pressed again.
  if (!dragging_ || !field->Pressed) {
    PointerEventData down;
    down.position = down.pressPosition = at;
    field->OnPointer(PointerEvent::Down, down);
    dragging_ = true;
  }
  input.PushMouseMove(at + Vec2(inches * FixedTouchField::ScreenDpi(world_), 0));
}

FixedTouchField* ScriptedInput::LookArea(bool includeInactive) {
  return Kept(world_, lookArea_, includeInactive);
}

Joystick* ScriptedInput::Stick(bool includeInactive) {
  return Kept(world_, stickControl_, includeInactive);
}

// Applies the stick on each pass. A walk's stick takes the place of the script's while it lasts,
// and the value of the last joystick command counts again afterwards.
void ScriptedInput::HoldStick() {
  Vec2 value = walk_ ? walkStick_ : stick_;
  if (value == Vec2(0, 0)) {
    if (stickDown_) LetGoOfStick();
    return;
  }
  auto* stick = Stick();
  if (!stick) return;  // hidden: taken again once it shows
  auto* rect = stick->GetComponent<UIRect>();
  if (!rect) return;
  PixelRect r = UISystem::ScreenRectOf(*rect);
  float scale = UISystem::ScaleOf(*rect);
  // Half the shorter side stands in when the stick has no range of its own. With a range of 50 at
  // scale 2 the radius is 100 pixels, so the value (0, 0.5) puts the finger 50 pixels from the
  // centre.
  float radius =
      stick->handleRange > 0 ? stick->handleRange * scale : std::min(r.width, r.height) * 0.5f;
  PointerEventData data;
  data.pointerId = kStickPointer;
  data.position = r.center() + value * radius;
  data.pressPosition = r.center();
  // Asks the control itself whether it is held, not stickDown_: a stick that is new or has lost
  // its finger needs a Down before it can be dragged.
  stick->OnPointer(stick->held() ? PointerEvent::Drag : PointerEvent::Down, data);
  stickDown_ = true;
}

void ScriptedInput::LetGoOfStick() {
  stickDown_ = false;
  // Includes a hidden stick, so one that was switched off while held does not come back still
  // pushed.
  if (auto* stick = Stick(true)) {
    PointerEventData up;
    up.pointerId = kStickPointer;
    stick->OnPointer(PointerEvent::Up, up);
  }
}

// Ending the script first puts the line of an unfinished walk ahead of the report and takes a
// picture still waiting. It needs a live World, so it is called before Quit. Without a character
// the report is the single line "player none".
std::vector<std::string> ScriptedInput::Report(World& world) {
  World::Scope scope(&world);
  if (ScriptedInput* input = world.system<ScriptedInput>()) input->EndRun();
  PlayerController* player = LocalCharacter(world);
  if (!player) return {"player none"};
  Vec3 p = player->transform()->position();
  return {"player position " + Fixed(p.x) + " " + Fixed(p.y) + " " + Fixed(p.z),
          "player stamina " + Fixed(player->m_stamina),
          std::string("player crouch ") + (player->crouch ? "true" : "false")};
}

}  // namespace hollow

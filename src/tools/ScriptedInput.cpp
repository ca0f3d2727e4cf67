#include "tools/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"
#include "player/PlayerController.h"
#include "session/PlayerManager.h"
#include "ui/FixedTouchField.h"

namespace hollow {
namespace {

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
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(out);
}

std::string Fixed(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

}  // namespace

std::optional<std::vector<ScriptedCommand>> ScriptedInput::Parse(std::string_view text,
                                                                 std::string& error) {
  std::vector<ScriptedCommand> out;
  int lineNumber = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;

    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNumber) + ": " + why;
      return std::nullopt;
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
      // The rest of the line, so that a name may hold spaces.
      size_t from = w[2].data() - line.data();
      size_t to = w.back().data() + w.back().size() - line.data();
      c.kind = ScriptedCommand::Kind::Click;
      c.target = std::string(line.substr(from, to - from));
    } else if (verb == "look" || verb == "joystick") {
      double x = 0, y = 0;
      if (w.size() != 4 || !Number(w[2], x) || !Number(w[3], y))
        return fail("expected \"" + std::string(verb) + " X Y\" with two numbers");
      if (verb == "joystick" && (std::fabs(x) > 1 || std::fabs(y) > 1))
        return fail("joystick values lie between -1 and 1");
      c.kind = verb == "look" ? ScriptedCommand::Kind::Look : ScriptedCommand::Kind::Joystick;
      c.value = {static_cast<float>(x), static_cast<float>(y)};
    } else {
      return fail("unknown command \"" + std::string(verb) + "\" (key, click, look or joystick)");
    }
    out.push_back(std::move(c));
  }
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

ScriptedInput::ScriptedInput(World& world, std::vector<ScriptedCommand> commands)
    : world_(world), commands_(std::move(commands)) {}

void ScriptedInput::LateFrame() {
  World::Scope scope(&world_);
  if (lookUp_) {
    lookUp_ = false;
    if (auto* field = world_.FindObjectOfType<FixedTouchField>()) {
      PointerEventData up;
      up.position = world_.input().mousePosition();
      field->OnPointer(PointerEvent::Up, up);
    }
  }
  double now = world_.time().time;
  while (next_ < commands_.size() && commands_[next_].seconds <= now + 1e-9)
    Run(commands_[next_++]);
  HoldStick();
}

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
      stick_ = c.value;
      if (stick_ == Vec2(0, 0))
        if (auto* stick = world_.FindObjectOfType<Joystick>(true)) {
          PointerEventData up;
          up.pointerId = kStickPointer;
          stick->OnPointer(PointerEvent::Up, up);
        }
      return;
  }
}

void ScriptedInput::Click(const ScriptedCommand& c) {
  Object* o = world_.Find(c.target);
  auto* button = o ? o->GetComponent<Button>() : nullptr;
  if (!button) {
    world_.log().Warning("script line " + std::to_string(c.line) + ": no button \"" + c.target +
                         "\" on the screen; click skipped");
    return;
  }
  if (!button->Click())
    world_.log().Warning("script line " + std::to_string(c.line) + ": \"" + c.target +
                         "\" cannot be clicked now");
}

void ScriptedInput::Look(const ScriptedCommand& c) {
  auto* field = world_.FindObjectOfType<FixedTouchField>();
  if (!field) {
    world_.log().Warning("script line " + std::to_string(c.line) +
                         ": no look area on the screen; look skipped");
    return;
  }
  // The mouse drags the area: the field reads the mouse for pointers below 0, and
  // no button sees a press.
  Input& input = world_.input();
  Vec2 start = input.mousePosition();
  PointerEventData down;
  down.position = down.pressPosition = start;
  if (field->Pressed) field->OnPointer(PointerEvent::Up, down);
  field->OnPointer(PointerEvent::Down, down);
  input.PushMouseMove(start);
  input.PushMouseMove(start + c.value * FixedTouchField::ScreenDpi(world_));
  lookUp_ = true;
}

void ScriptedInput::HoldStick() {
  if (stick_ == Vec2(0, 0)) return;
  auto* stick = world_.FindObjectOfType<Joystick>();
  if (!stick) return;  // hidden: taken again once it shows
  auto* rect = stick->GetComponent<UIRect>();
  if (!rect) return;
  PixelRect r = UISystem::ScreenRectOf(*rect);
  float scale = UISystem::ScaleOf(*rect);
  float radius =
      stick->handleRange > 0 ? stick->handleRange * scale : std::min(r.width, r.height) * 0.5f;
  PointerEventData data;
  data.pointerId = kStickPointer;
  data.position = r.center() + stick_ * radius;
  data.pressPosition = r.center();
  stick->OnPointer(stick->held() ? PointerEvent::Drag : PointerEvent::Down, data);
}

std::vector<std::string> ScriptedInput::Report(World& world) {
  World::Scope scope(&world);
  PlayerController* player = nullptr;
  if (PlayerManager* director = PlayerManager::instance)
    player = director->CurrentPlayerController.get();
  if (!player)
    for (PlayerController* c : world.FindObjectsOfType<PlayerController>(true))
      if (c->PV && c->PV->isMine() && !c->destroying()) player = c;
  if (!player || player->destroying()) return {"player none"};
  Vec3 p = player->transform()->position();
  return {"player position " + Fixed(p.x) + " " + Fixed(p.y) + " " + Fixed(p.z),
          "player stamina " + Fixed(player->m_stamina),
          std::string("player crouch ") + (player->crouch ? "true" : "false")};
}

}  // namespace hollow

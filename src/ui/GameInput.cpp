/*
 * Keeps the key bindings in the rebinding buttons themselves and moves them to and from a text
 * file. A query goes from an action name to the first button of that name, then to its key code
 * and the world's input. Loading resets the buttons and then applies the file line by line; saving
 * builds the whole text in memory and swaps it in by a rename. Start triggers the load and gives
 * the sticks their hook.
 */
#include "ui/GameInput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/engine/Utf8.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UISystem.h"

namespace hollow {
namespace {

namespace fs = std::filesystem;

std::optional<int32_t> ReadDecimal(std::string_view text) {
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up the whole text: "119" passes, while "12x", an empty piece or a value
  // beyond 32 bits gives nothing. A minus sign does parse, so callers still ask IsKey.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::vector<std::string_view> Split(std::string_view line, char at) {
  std::vector<std::string_view> pieces;
  size_t from = 0;
  // Runs one step past the end so that the last piece is added too. "Forward=119" gives two
  // pieces, "Forward" one and an empty line one empty piece, which is why callers may read piece 0
  // without a check.
  for (size_t i = 0; i <= line.size(); ++i)
    if (i == line.size() || line[i] == at) {
      pieces.push_back(line.substr(from, i - from));
      from = i + 1;
    }
  return pieces;
}

// The lines of a checked file, without their line breaks (a "\r" before "\n" too).
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // A last line without a break ends at the size itself, so the step is capped there.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

std::string Errno(const char* what) {
  return std::string(what) + " (" + std::strerror(errno) + ")";
}

// Writes `text` to `temp`, on disk when it returns, then renames it over `target`.
// Empty on success, else what went wrong; `target` is untouched then.
std::string ReplaceFile(const fs::path& target, const fs::path& temp, const std::string& text) {
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Errno(("cannot create " + temp.string()).c_str());
  std::string error;
  // write may take fewer bytes than asked, so the loop goes on from what is done; a call
  // interrupted by a signal is repeated.
  for (size_t done = 0; done < text.size() && error.empty();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      error = Errno("cannot write");
    else
      done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on a
  // file with incomplete contents.
  if (error.empty() && ::fsync(fd) != 0) error = Errno("cannot flush");
  if (::close(fd) != 0 && error.empty()) error = Errno("cannot close");
  std::error_code ec;
  if (error.empty()) {
    fs::rename(temp, target, ec);
    if (ec) error = "cannot rename over it (" + ec.message() + ")";
  }
  if (!error.empty()) {
    fs::remove(temp, ec);
    return error;
  }
  // The rename itself is durable once the folder is flushed.
  if (int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

fs::path WithSuffix(const fs::path& p, const std::string& suffix) {
  fs::path r = p;
  r += suffix;
  return r;
}

}  // namespace

HOLLOW_TYPE(GameInput) {
  t.Field("fileName", &GameInput::fileName).Field("_input", &GameInput::_input);
  t.Operation("GetKey", &GameInput::GetKey)
      .Operation("GetKeyDown", &GameInput::GetKeyDown)
      .Operation("GetKeyUp", &GameInput::GetKeyUp)
      .Operation("SetKey", &GameInput::SetKey)
      .Operation("LoadSettings", &GameInput::LoadSettings)
      .Operation("SaveSettings", &GameInput::SaveSettings)
      .Operation("DefaultSettings", &GameInput::DefaultSettings)
      .Operation("ButtonSave", &GameInput::ButtonSave)
      .Operation("ButtonDefault", &GameInput::ButtonDefault);
}

void GameInput::Awake() {
  gameInput = this;
}

void GameInput::Start() {
  if (GameInput* current = gameInput) current->LoadSettings();
  // The scene's movement sticks read the keyboard through the bindings.
  for (Joystick* stick : world()->FindObjectsOfType<Joystick>(true))
    if (!stick->actionHook)
      stick->actionHook = [](std::string_view action) {
        // Looks the manager up at each call and captures nothing, so the hook holds no pointer to
        // the manager that installed it.
        GameInput* keys = GameInput::Key();
        return keys && keys->GetKey(std::string(action));
      };
}

InputComponent* GameInput::FindButton(std::string_view action) const {
  for (const Ref<InputComponent>& button : _input)
    if (button && button->defaultKeyName() == action) return button.get();
  return nullptr;
}

KeyCode GameInput::FindKey(std::string action) {
  InputComponent* button = FindButton(action);
  return button ? button->keyCode : KeyCode::None;
}

bool GameInput::KeyState(World& world, KeyCode code, bool (Input::*state)(KeyCode) const) {
  const UISystem* ui = world.system<UISystem>();
  const bool typing = ui && ui->focused();
  // The focus test covers all three queries: a held key stops counting as held once a text field
  // takes the keyboard, and a release during typing goes unreported.
  return code != KeyCode::None && !typing && (world.input().*state)(code);
}

bool GameInput::GetKey(std::string action) {
  return KeyState(*world(), FindKey(std::move(action)), &Input::GetKey);
}

bool GameInput::GetKeyDown(std::string action) {
  return KeyState(*world(), FindKey(std::move(action)), &Input::GetKeyDown);
}

bool GameInput::GetKeyUp(std::string action) {
  return KeyState(*world(), FindKey(std::move(action)), &Input::GetKeyUp);
}

KeyCode GameInput::DefaultKey(std::string_view action) {
  for (const Action& a : kActions)
    if (action == a.name) return a.key;
  return KeyCode::None;
}

bool GameInput::Ask(std::string_view action, bool (Input::*state)(KeyCode) const) {
  // The default table serves only when there is no manager. With one, an action that no button
  // carries yields None and so false, even if the table has a key for it.
  if (GameInput* keys = Key())
    return KeyState(*keys->world(), keys->FindKey(std::string(action)), state);
  World* w = World::current();
  return w && KeyState(*w, DefaultKey(action), state);
}

bool GameInput::Pressed(std::string_view action) {
  return Ask(action, &Input::GetKeyDown);
}

bool GameInput::Held(std::string_view action) {
  return Ask(action, &Input::GetKey);
}

bool GameInput::Released(std::string_view action) {
  return Ask(action, &Input::GetKeyUp);
}

void GameInput::SetKey(std::string line) {
  std::vector<std::string_view> pieces = Split(line, '=');
  std::optional<int32_t> value =
      pieces.size() > 1 ? ReadDecimal(pieces[1]) : std::optional<int32_t>();
  // "Forward=119" yields key 119; "Forward" alone, "Forward=abc" or a number that IsKey refuses
  // yields None.
  KeyCode code = value && IsKey(*value) ? static_cast<KeyCode>(*value) : KeyCode::None;
  // Binds each button of that name, so when a file has two lines for one action, the later one
  // decides.
  for (const Ref<InputComponent>& button : _input)
    if (button && button->defaultKeyName() == pieces[0]) button->Bind(code);
}

void GameInput::DefaultSettings() {
  for (const Ref<InputComponent>& button : _input)
    if (button) button->Bind(button->defaultKeyCode());
}

std::filesystem::path GameInput::filePath() const {
  const Prefs& prefs = world()->prefs();
  // The empty path tells LoadSettings to stop at the defaults and SaveSettings to refuse.
  if (!prefs.persistent()) return {};
  return prefs.path().parent_path() / fileName;
}

std::optional<std::string> GameInput::Check(std::string_view text) {
  if (text.empty()) return "the file is empty";
  if (text.find('\0') != std::string_view::npos || !IsValidUtf8(text))
    return "the file is not text";
  return std::nullopt;
}

std::optional<std::string> GameInput::CheckLine(std::string_view line) {
  std::vector<std::string_view> pieces = Split(line, '=');
  if (pieces.size() != 2) return "is not name=key code";
  if (pieces[0].empty()) return "names no action";
  std::optional<int32_t> value = ReadDecimal(pieces[1]);
  if (!value) return "holds \"" + std::string(pieces[1]) + "\", not a key code";
  if (!IsKey(*value)) return "holds " + std::to_string(*value) + ", which names no key";
  return std::nullopt;
}

void GameInput::LoadSettings() {
  // Has to come first: the early returns below rely on the defaults being in force already.
  DefaultSettings();
  const fs::path path = filePath();
  if (path.empty()) return;  // settings in memory only: nothing to read
  std::error_code ec;
  // Left by a save that did not get to its rename; the file itself is whole.
  fs::remove(WithSuffix(path, ".new"), ec);
  if (!fs::exists(path, ec)) return;

  std::string problem;
  std::string text;
  // On failure file_size returns the largest value and sets ec, so the second test keeps an
  // unknown size from being reported as too large; the read below then decides.
  if (fs::file_size(path, ec) > kMaxFileBytes && !ec) {
    problem = "the file is larger than " + std::to_string(kMaxFileBytes / 1024) + " KiB";
  } else {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    // A file that cannot be opened or read stays where it is, since nothing is known against its
    // contents; only one judged bad is moved aside.
    if (!in && !in.eof()) {
      log().Error(describe() + ": cannot read " + path.string() + "; using the default keys");
      return;
    }
    text = content.str();
    if (auto bad = Check(text)) problem = *bad;
  }
  if (!problem.empty()) {
    // Kept under a name of its own, so nothing the player had is lost.
    fs::path aside;
    // Takes the first free number, so files set aside earlier are not overwritten: with ".bad-1"
    // present the next is ".bad-2".
    for (int n = 1;; ++n)
      if (aside = WithSuffix(path, ".bad-" + std::to_string(n)); !fs::exists(aside, ec)) break;
    fs::rename(path, aside, ec);
    log().Warning(describe() + ": " + path.string() + ": " + problem + "; using the default keys" +
                  (ec ? " (the file could not be moved aside: " + ec.message() + ")"
                      : "; the file was kept as " + aside.string()));
    return;
  }
  // A bad line costs its own binding only: the line's action is bound to None.
  std::vector<std::string_view> lines = Lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (auto bad = CheckLine(lines[i])) {
      std::string_view action = Split(lines[i], '=')[0];
      const bool known = FindButton(action) != nullptr;
      log().Warning(describe() + ": " + path.string() + ": line " + std::to_string(i + 1) + " " +
                    *bad +
                    (known ? "; " + std::string(action) + " is bound to None" : "; skipped"));
    }
    SetKey(std::string(lines[i]));
  }
}

bool GameInput::SaveSettings() {
  const fs::path path = filePath();
  if (path.empty()) {
    log().Warning(describe() + ": this game keeps no data folder; the key bindings are not saved");
    return false;
  }
  std::string text;
  for (const Ref<InputComponent>& button : _input) {
    if (!button) continue;
    const std::string& action = button->defaultKeyName();
    // An "=" or a line break inside a name would be split in the wrong place on loading, and
    // CheckLine turns down an empty name.
    if (action.empty() || action.find_first_of("=\r\n") != std::string::npos) {
      log().Warning(describe() + ": the action name \"" + action + "\" cannot be saved; skipped");
      continue;
    }
    text += action + "=" + std::to_string(static_cast<int32_t>(button->keyCode)) + "\n";
  }
  // Stops before the write, so a scene without usable buttons does not replace saved bindings with
  // an empty file, which Check would refuse at the next load.
  if (text.empty()) {
    log().Warning(describe() + ": no rebinding buttons; nothing to save");
    return false;
  }
  std::string error = ReplaceFile(path, WithSuffix(path, ".new"), text);
  if (!error.empty()) {
    log().Error(describe() + ": cannot save the key bindings to " + path.string() + ": " + error +
                "; the file is as it was");
    return false;
  }
  log().Info(describe() + " Save ...: " + path.string());
  return true;
}

void GameInput::ButtonSave() {
  SaveSettings();
}

void GameInput::ButtonDefault() {
  DefaultSettings();
}

}  // namespace hollow

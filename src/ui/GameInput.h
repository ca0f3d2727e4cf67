#pragma once
// The key-binding manager of a scene: one rebinding button per keyboard action,
// loaded from the bindings file at start and written when the player saves. The
// rest of the game asks it whether the key of a named action ("Forward") is held.
//
// The file lies in the data folder (beside the stored settings) and holds one line
// per button, in button order: action name, "=", key code in decimal ("Forward=119").
// It is written to "<file>.new" and renamed over the old one, so a crash leaves
// either the old file or the new one, never half of one. A file that is not text at
// all (empty, binary, too big) is reported in one line, renamed aside to
// "<file>.bad-<n>" and the defaults are used. A bad line in a good file (not
// name=code, a code that names no key) is reported with its number and binds its
// action to None; every other line still counts. At its start it also hands the
// scene's movement sticks their keys ("Forward", "Back", "Left", "Right").

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/KeyCode.h"
#include "platform/engine/World.h"
#include "ui/InputComponent.h"

namespace hollow {

class GameInput : public Behaviour {
  HOLLOW_COMPONENT(GameInput, Behaviour)

 public:
  /// Bigger files are not bindings files.
  static constexpr size_t kMaxFileBytes = 64 * 1024;

  /// The manager of the current scene.
  static inline PerWorld<GameInput> gameInput;
  static GameInput* Key() { return gameInput; }

  /// The actions the game asks for, with the keys the scenes' rebinding buttons give them by
  /// default. "Drive" and "Gas" count only while riding the bike, "Run" while on foot, so
  /// the two may share a key.
  struct Action {
    const char* name;
    KeyCode key;
  };
  static constexpr Action kActions[] = {
      {"Forward", KeyCode::W},     {"Back", KeyCode::S},        {"Left", KeyCode::A},
      {"Right", KeyCode::D},       {"Run", KeyCode::LeftShift}, {"Crouch", KeyCode::C},
      {"Use", KeyCode::E},         {"Drop", KeyCode::Q},        {"Drive", KeyCode::Space},
      {"Gas", KeyCode::LeftShift}, {"Emote1", KeyCode::Alpha1}, {"Emote2", KeyCode::Alpha2},
      {"Emote3", KeyCode::Alpha3}, {"Players", KeyCode::Tab},   {"Chat", KeyCode::Return},
      {"Pause", KeyCode::Escape},
  };
  /// The action's default key; None for an action not in kActions.
  static KeyCode DefaultKey(std::string_view action);
  /// The action's key went down / is held / went up this frame in the current World: the
  /// scene manager's binding, or the default key in a scene without one.
  static bool Pressed(std::string_view action);
  static bool Held(std::string_view action);
  static bool Released(std::string_view action);

  std::string fileName = "input.settings";
  std::vector<Ref<InputComponent>> _input;  ///< the rebinding buttons, in file line order

  /// The bound key of `action` is held / went down / went up this frame; false for an
  /// action no button has, and while a text field has the keyboard (typing is no play).
  bool GetKey(std::string action);
  bool GetKeyDown(std::string action);
  bool GetKeyUp(std::string action);
  /// The binding of the first button of that action; None when there is none.
  KeyCode FindKey(std::string action);
  /// Applies one line "name=code" to every button of that name; a value that is not a
  /// key code binds None.
  void SetKey(std::string line);

  /// Defaults, then the file's lines on top: a button the file does not mention keeps
  /// its default key.
  void LoadSettings();
  /// Writes every button's binding; false (logged) when the file could not be written,
  /// in which case the file on disk is as it was.
  bool SaveSettings();
  /// Every button back to its default key; the file is not written.
  void DefaultSettings();
  void ButtonSave();
  void ButtonDefault();

  /// The bindings file; empty when this World keeps its settings in memory only.
  std::filesystem::path filePath() const;
  /// What is wrong with `text` as a whole as a bindings file; nothing when its lines can be
  /// read one by one.
  static std::optional<std::string> Check(std::string_view text);
  /// What is wrong with one line ("is not name=key code", ...); nothing for a good line.
  static std::optional<std::string> CheckLine(std::string_view line);
  /// The first button of `action`; nullptr when none has it.
  InputComponent* FindButton(std::string_view action) const;

 protected:
  void Awake() override;
  void Start() override;

 private:
  /// `state` of `code` in `world`; false for None and while a text field has the keyboard.
  static bool KeyState(World& world, KeyCode code, bool (Input::*state)(KeyCode) const);
  static bool Ask(std::string_view action, bool (Input::*state)(KeyCode) const);
};

}  // namespace hollow

#pragma once
// The short help of a newcomer's first match: the controls of the device in use and
// the goal. It opens by itself when the first day of the first match on this device
// begins (remembered in the stored settings), and again from the pause menu's HELP
// button.

#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Object.h"
#include "platform/ui/Text.h"

namespace hollow {

class FirstMatchHelp : public Behaviour {
  HOLLOW_COMPONENT(FirstMatchHelp, Behaviour)

 public:
  /// Stored setting (int): 1 once the help has been shown on this device.
  static constexpr const char* kSeenKey = "helpSeen";
  static constexpr const char* kGoal =
      "Escape: find what the bike or the main door needs.\n"
      "Hide from the monster; whoever it catches watches the others.\n"
      "Five days: a day ends when nobody is left alive.";

  struct Control {
    std::string key;     ///< "W A S D", "RUN"
    std::string action;  ///< "move"
    bool operator==(const Control&) const = default;
  };

  ObjectRef panel;                 ///< the help card, hidden until shown
  Ref<Text> goalText;              ///< filled with kGoal
  std::vector<Ref<Text>> keys;     ///< one per column: the keys, one a line
  std::vector<Ref<Text>> actions;  ///< beside each column of keys: what they do
  Ref<Text> footerText;            ///< filled with Footer

  /// Bound to the pause menu's HELP button: opens the help.
  void Show();
  /// Bound to the help's close button; Space closes it too.
  void Close();
  /// True while the help card is on screen.
  bool shown() const {
    const Object* card = panel.get();
    return card && card->activeInHierarchy();
  }

  /// The controls of a touch screen (true) or of keyboard and mouse.
  static std::vector<Control> Controls(bool touch);
  /// The line under the controls: how to close and reopen the help; for keyboard and
  /// mouse, also the touch controls in short.
  static std::string Footer(bool touch);

 protected:
  void Start() override;
  void Update() override;

 private:
  void Refresh();
  bool touch_ = false;
  bool firstDayChecked_ = false;
};

}  // namespace hollow

#pragma once
// The animated tab bar of the menu: tab buttons marked by their flag "open", and the
// bar's own animation, moved by the triggers "a1", "a2" and "a3".

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/Behaviour.h"

namespace hollow {

class TopButtons : public Behaviour {
  HOLLOW_COMPONENT(TopButtons, Behaviour)

 public:
  std::vector<Ref<Animator>> topButtons;
  Ref<Animator> animator;

  /// Clears the flag "open" of every tab button.
  void ClearAllButtons();
  /// Resets the bar's three triggers.
  void ClearAllStrings();
  /// Resets the three triggers, then sets the one named.
  void OpenButton(std::string triggerName);
};

}  // namespace hollow

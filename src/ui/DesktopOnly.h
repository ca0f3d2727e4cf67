#pragma once
// Keeps its object on desktop builds only: a phone's own system closes the app, so a
// control such as the menu's Quit has no place there.

#include "platform/engine/Behaviour.h"

namespace hollow {

class DesktopOnly : public Behaviour {
  HOLLOW_COMPONENT(DesktopOnly, Behaviour)

 public:
  /// True when this build runs on a phone or tablet.
  static bool PhoneBuild();

 protected:
  void Awake() override;
};

}  // namespace hollow

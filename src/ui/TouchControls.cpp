#include "ui/TouchControls.h"

#include <algorithm>

#include "platform/engine/World.h"

namespace hollow {
namespace {

// Shows the controls in the very frame of the first touch, before the screen controls
// take the pointers (the Input phase comes after this one): the finger that reveals
// them presses what it lands on, as it would on a phone that always showed them.
class TouchReveal : public WorldSystem {
 public:
  static constexpr SystemPhase kPhase = SystemPhase::Network;

  void Add(TouchControls* controls) { controls_.emplace_back(controls); }
  void EarlyUpdate() override {
    std::erase_if(controls_, [](const Ref<TouchControls>& c) { return !c; });
    for (const Ref<TouchControls>& c : controls_) c->Refresh();
  }

 private:
  std::vector<Ref<TouchControls>> controls_;
};

}  // namespace

HOLLOW_TYPE(TouchControls) {
  t.Field("controls", &TouchControls::controls);
}

void TouchControls::Awake() {
  World& w = *world();
  TouchReveal* reveal = w.system<TouchReveal>();
  (reveal ? *reveal : w.AddSystem<TouchReveal>()).Add(this);
}

void TouchControls::Start() {
  Show(world()->input().touchSeen());
}

void TouchControls::Refresh() {
  if (started_ && world()->input().touchSeen() != shown_) Show(!shown_);
}

void TouchControls::Show(bool show) {
  started_ = true;
  shown_ = show;
  for (const Ref<Canvas>& canvas : controls)
    if (Canvas* c = canvas.get())
      c->setEnabled(show);
    else
      log().Warning(describe() + ": a control's Canvas is missing; it is shown as it is");
}

}  // namespace hollow

#include "ui/TouchController.h"

#include <algorithm>

#include "platform/engine/World.h"
#include "session/PlayerManager.h"
#include "ui/UIevent.h"

namespace hollow {
namespace {

bool Shown(const ObjectRef& o) {
  const Object* p = o.get();
  return p && p->activeInHierarchy();
}

}  // namespace

HOLLOW_TYPE(TouchController) {
  t.Field("_FixedTouchField", &TouchController::_FixedTouchField)
      .Field("_CameraLook", &TouchController::_CameraLook);
}

void TouchController::Start() {
  if (!_FixedTouchField) _FixedTouchField = world()->FindObjectOfType<FixedTouchField>();
  if (!_FixedTouchField)
    log().Warning(describe() + ": no FixedTouchField in the scene; no touch look");
  if (!_CameraLook) log().Warning(describe() + ": no _CameraLook; no touch look");
  help_ = world()->FindObjectOfType<FirstMatchHelp>(true);
}

bool TouchController::WantsPointer() const {
  World& w = *world();
  // A touch screen looks with the finger; a captured mouse would turn with every tap.
  if (w.input().touchSeen() || w.time().timeScale <= 0) return false;
  if (const FirstMatchHelp* help = help_.get(); help && help->shown()) return false;
  if (const UIevent* screen = UIevent::instance) {
    if (Shown(screen->chatMenu) || Shown(screen->tabMenu)) return false;
    for (const ObjectRef& group : screen->PlayableMod)
      if (group && !group->activeInHierarchy()) return false;
  }
  if (const PlayerManager* director = PlayerManager::instance)
    if (Shown(director->winUI) || Shown(director->loseUI) || Shown(director->loadingPage))
      return false;
  return true;
}

void TouchController::Update() {
  Input& input = world()->input();
  const bool capture = WantsPointer();
  if (capture != captured_) {
    captured_ = capture;
    input.cursor = capture ? Input::Cursor{false, true} : Input::Cursor{true, false};
  }
  // The window holds the pointer from the frame after the one that asks, and that frame
  // still brings the free pointer's moves (a click on RESUME jumping across the screen):
  // only the frames after those two look.
  heldFrames_ = capture ? std::min(heldFrames_ + 1, kLookAfterFrames + 1) : 0;
  CameraLook* look = _CameraLook.get();
  FixedTouchField* field = _FixedTouchField.get();
  if (!look) return;
  Vec2 axis = field ? field->TouchDist : Vec2(0, 0);
  // A mouse dragging the look area is counted there already.
  const bool fieldHasMouse = field && field->Pressed && field->PointerId < 0;
  if (heldFrames_ > kLookAfterFrames && !fieldHasMouse)
    axis += input.mouseDelta() / FixedTouchField::ScreenDpi(*world());
  if (!field && !capture) return;
  look->LockAxis = axis;
}

void TouchController::OnDisable() {
  if (CameraLook* look = _CameraLook.get()) look->LockAxis = {0, 0};
  heldFrames_ = 0;
  if (captured_) {
    captured_ = false;
    world()->input().cursor = {true, false};
  }
}

}  // namespace hollow

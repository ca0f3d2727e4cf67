/*
 * Casts an aim ray from the camera every frame for hover feedback, and casts it again on a press
 * to pick up or use what it hits. Update and Interact share AimRay but not its result, so a use
 * goes by the aim at the moment of the press. The hover lasts across frames in currenPointEnter,
 * which holds back further enter events until ExitStep clears it. Start looks up the button, tip
 * text and cursors by object name, and the other methods cope with those it did not find. A use
 * that is turned down ends in Refuse, whose Tips routine stays cancellable through
 * currentCoroutine.
 */
#include "interaction/InteractMain.h"

#include <cmath>

#include "interaction/Hideable.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Screen.h"
#include "platform/ui/UIRect.h"
#include "player/PlayerController.h"
#include "session/vocabulary.h"
#include "ui/GameInput.h"

namespace hollow {

HOLLOW_TYPE(InteractMain) {
  t.Field("RaycastDistance", &InteractMain::RaycastDistance)
      .Field("Cam", &InteractMain::Cam)
      .Field("Mask", &InteractMain::Mask)
      .Field("hand", &InteractMain::hand)
      .Field("Cursor", &InteractMain::Cursor)
      .Field("Cursor2", &InteractMain::Cursor2)
      .Field("newhand", &InteractMain::newhand)
      .Field("handanimation", &InteractMain::handanimation)
      .Field("recycle", &InteractMain::recycle)
      .Field("rayOrigin", &InteractMain::rayOrigin)
      .Field("radius", &InteractMain::radius)
      .Field("layerMask", &InteractMain::layerMask)
      .Field("handspeed", &InteractMain::handspeed)
      .Field("image", &InteractMain::image)
      .Field("image2", &InteractMain::image2)
      .Field("PV", &InteractMain::PV)
      .Operation("Interact", &InteractMain::Interact)
      .Operation("StopTips", &InteractMain::StopTips);
}

namespace {

// Update and Interact test the same tag, so the hover cursor lights only over colliders that a
// press would go on to examine.
constexpr const char* kInteractTag = "Interact";

// A component by its object's name, hidden objects included: the match screen's
// controls are hidden until the day starts.
template <class T>
T* FindNamed(World& world, std::string_view name) {
  // The first match in root order wins, so a second object with the same name and component type
  // is never returned.
  for (Transform* root : world.roots())
    for (T* c : root->object()->GetComponentsInChildren<T>(true))
      if (c->name() == name && !c->destroying()) return c;
  return nullptr;
}

}  // namespace

void InteractMain::Start() {
  World& w = *world();
  interacttriger = FindNamed<EventTrigger>(w, "InteractButton");
  tipText = FindNamed<Text>(w, "TipText");
  if (EventTrigger* trigger = interacttriger.get()) {
    // The listener holds a Ref instead of a bare pointer and checks it on each press, so a press
    // after the driver is gone or switched off does nothing.
    Ref<InteractMain> self(this);
    listener_ = trigger->AddListener(PointerEvent::Down, [self](const PointerEventData&) {
      if (InteractMain* driver = self.get(); driver && driver->isActiveAndEnabled())
        driver->Interact();
    });
  } else {
    log().Warning(describe() + ": no \"InteractButton\" with an EventTrigger; nothing is used");
  }
  image = FindNamed<Image>(w, "Cursor");
  image2 = FindNamed<Image>(w, "Cursor2");
  Cursor = image ? image->object() : nullptr;
  Cursor2 = image2 ? image2->object() : nullptr;
  // The hover cursor's object may start hidden; the image's own switch shows it.
  if (Object* hover = Cursor2.get()) hover->SetActive(true);
  if (Image* hover = image2.get()) hover->setEnabled(false);
}

void InteractMain::OnDestroy() {
  if (EventTrigger* trigger = interacttriger.get()) trigger->RemoveListener(listener_);
}

bool InteractMain::AimRay(RaycastHit& hit) const {
  Camera* camera = Cam.get();
  if (!camera) return false;
  Transform* eye = camera->transform();
  // The camera ray through the cursor's screen position (the centre without a cursor).
  const Screen& screen = Screen::Of(*world());
  float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
  Vec2 at{w * 0.5f, h * 0.5f};
  if (Object* cursor = Cursor.get())
    if (auto* rect = cursor->GetComponent<UIRect>())
      at = rect->ScreenRect(screen.width(), screen.height()).center();
  // The field of view is vertical, so only x is scaled by the aspect ratio. With 60 degrees on a
  // 1600 x 900 screen tanHalf is about 0.577: the centre gives (0, 0), straight ahead, and at.x =
  // 1600 gives x = 0.577 * 1.778, about 1.03.
  float tanHalf = std::tan(camera->fieldOfView * 0.5f * math::kDeg2Rad);
  float x = (at.x / w * 2 - 1) * tanHalf * (w / h);
  float y = (at.y / h * 2 - 1) * tanHalf;
  Vec3 direction = eye->TransformDirection(math::Normalized(Vec3(x, y, 1)));
  return Physics::Raycast(eye->position(), direction, hit, RaycastDistance, Mask);
}

IInteractable* InteractMain::entered() const {
  return dynamic_cast<IInteractable*>(currenPointEnter.get());
}

std::string InteractMain::tip() const {
  const Text* text = tipText.get();
  return text ? text->text : std::string();
}

void InteractMain::UseKey() {
  // Hidden, the use key is the way out, as the get-out button is.
  auto* controller = GetComponent<PlayerController>();
  // Tested before the locks, so a hiding character that is also locked can still get out. The
  // return applies even when no place is found: while hiding, the key never uses what the ray
  // hits.
  if (controller && controller->hiding) {
    if (Hideable* place = Hideable::Hiding(*world(), PV ? PV->viewId : 0)) place->GetOut();
    return;
  }
  if (controller && (controller->locked || controller->lockedByDying)) return;
  Interact();
}

void InteractMain::Update() {
  if (GameInput::Pressed("Use")) UseKey();
  RaycastHit hit;
  if (AimRay(hit) && hit.collider->object()->CompareTag(kInteractTag)) {
    if (Image* hover = image2.get()) hover->setEnabled(true);
    IInteractable* target = IInteractable::On(hit.object);
    if (target) {
      if (!target->InteractWhenEnter() || currenPointEnter) return;
      currenPointEnter = dynamic_cast<Component*>(target);
      // An object used by hand gets its enter event whatever is held; any other gets it only when
      // the held item's name equals its PointerClassName.
      if (target->UseHand()) {
        target->OnPointerEnter().Invoke();
      } else if (hollow::Hand* h = hand.get()) {
        ITakeable* held = h->Handitem();
        if (held && held->ItemName() == target->PointerClassName())
          target->OnPointerEnter().Invoke();
      }
      return;
    }
  } else if (Image* hover = image2.get()) {
    hover->setEnabled(false);
  }
  // Reached only when the ray finds no usable object, which includes a tagged collider without an
  // IInteractable.
  ExitStep();
}

void InteractMain::ExitStep() {
  IInteractable* was = entered();
  // Cleared before the exit event runs, so a handler that asks entered() already gets nullptr.
  currenPointEnter = nullptr;
  if (was) was->OnPointerExit().Invoke();
}

void InteractMain::Interact() {
  RaycastHit hit;
  if (!AimRay(hit)) return;
  Object* touched = hit.collider->object();
  if (!touched->CompareTag(kInteractTag)) return;
  hollow::Hand* h = hand.get();
  if (ITakeable* item = ITakeable::On(touched)) {
    if (h)
      h->Take(touched, item);
    else
      log().Warning(describe() + ": no hand; " + touched->name() + " is not taken");
  }
  IInteractable* target = IInteractable::On(touched);
  if (!target) return;
  Ref<net::NetView> view = touched->GetComponent<net::NetView>();
  int32_t user = PV ? PV->viewId : 0;

  // Use by hand comes first and ignores any held item. Without a network view the use runs on this
  // client only, with 0 as the user.
  if (target->UseHand() && target->CanInteract()) {
    if (view)
      view->RPC(session::rpc::Interact, net::RpcTarget::AllBuffered, user);
    else
      target->Interact(0);
    return;
  }
  ITakeable* held = h ? h->Handitem() : nullptr;
  if (held && target->CanInteract()) {
    std::string itemName = held->ItemName();
    log().Info("Interacting with " + target->ClassName() + " using " + itemName);
    // An older tip must be stopped before Refuse starts another, or its ending would wipe the new
    // text: refused at 0 s and again at 2 s, the second tip would vanish at 3 s.
    if (currentCoroutine) StopTips();
    if (target->ClassName() == itemName) {
      if (view) {
        // Asked before the call is sent, so the answer cannot depend on what the use changes. The
        // hand is checked again afterwards because the use may have emptied it.
        bool consume = target->DestroyWhenInteract();
        view->RPC(session::rpc::Interact, net::RpcTarget::AllBuffered, user);
        if (consume && h->holding()) h->DestroyItem();
      } else {
        target->Interact(0);
      }
      return;
    }
  } else if (currentCoroutine) {
    StopTips();
  }
  Refuse(*target);
}

void InteractMain::Refuse(IInteractable& target) {
  currentCoroutine = StartRoutine(Tips(target.TipText()));
  log().Info("Cannot interact with this item.");
}

Routine InteractMain::Tips(std::string tex) {
  if (Text* text = tipText.get()) text->text = tex;
  co_await Seconds(kTipSeconds);
  // The text is looked up again because it may have gone away during the wait.
  if (Text* text = tipText.get()) text->text.clear();
}

void InteractMain::StopTips() {
  StopRoutine(currentCoroutine);
  // A stopped routine never reaches its own clearing step, so the text is cleared here.
  if (Text* text = tipText.get()) text->text.clear();
}

}  // namespace hollow

/*
 * Runs a configurable event when the object is used and offers door operations to wire into it. A
 * use arrives at Interact, directly or as a remote call, and Interact only invokes the event;
 * Openable and the sound methods take effect when that event or another one calls them.
 * CallInteract lets code start the same use without a player's aim ray.
 */
#include "interaction/Interactable.h"

#include "platform/net/NetView.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(Interactable) {
  t.Field("open", &Interactable::open)
      .Field("source", &Interactable::source)
      .Field("openClip", &Interactable::openClip)
      .Field("closeClip", &Interactable::closeClip)
      // Players and the host's monster both use doors: anybody in the room may.
      .Rpc(session::rpc::Interact.data(), &Interactable::Interact, RpcSender::Anyone)
      .Operation("CallInteract", &Interactable::CallInteract)
      .Operation("Openable", &Interactable::Openable)
      .Operation("PlayOpeningSound", &Interactable::PlayOpeningSound)
      .Operation("PlayClosingSound", &Interactable::PlayClosingSound)
      .Operation("CantInteract", &Interactable::CantInteract)
      .Operation("ActivePointerEnter", &Interactable::ActivePointerEnter);
}

// The properties start out empty of the configured values, and InteractMain reads the properties,
// so they are copied before any use. CanInteract always starts true.
void Interactable::Awake() {
  setCanInteract(true);
  setUseHand(_UseHand);
  setHold(_Hold);
  setDestroyWhenInteract(_Destroy);
  setInteractWhenEnter(_InteractWhenEnter);
  setTipText(_TipText);
  setClassName(_Classname);
  setPointerClassName(_PointerClassname);
  setOnInteractEvent(_OnInteract);
  setOnPointerEnter(_OnPointerEnter);
  setOnPointerExit(_OnPointerExit);
}

void Interactable::Interact(int32_t) {
  OnInteractEvent().Invoke();
}

void Interactable::CallInteract() {
  auto* view = GetComponent<net::NetView>();
  if (!view) {
    log().Warning(describe() + ": CallInteract needs a NetView on the object; skipped");
    return;
  }
  // The id sent is the object's own, not a user's; Interact ignores it.
  view->RPC(session::rpc::Interact, net::RpcTarget::AllBuffered, view->viewId);
}

void Interactable::Openable() {
  Animator* animator = anim.get();
  if (!open) {
    if (animator) {
      animator->SetTrigger("open");
      animator->ResetTrigger("close");
    }
  } else if (animator) {
    animator->SetTrigger("close");
    animator->ResetTrigger("open");
  }
  // Flips even without an animator. Each call toggles, so the result depends on how many uses a
  // client replays: three from closed give open, closed, open.
  open = !open;
}

void Interactable::PlayOpeningSound() {
  PlayOneOf(openClip);
}

void Interactable::PlayClosingSound() {
  PlayOneOf(closeClip);
}

void Interactable::PlayOneOf(const std::vector<std::string>& clips) {
  AudioSource* player = source.get();
  if (!player || clips.empty()) return;
  // Both bounds are included, so 3 clips give 0 to 2. An empty list would make size() - 1 wrap to
  // a huge value, hence the return above.
  std::uniform_int_distribution<size_t> pick(0, clips.size() - 1);
  player->PlayOneShot(clips[pick(random_)]);
}

void Interactable::CantInteract() {
  // InteractMain checks this flag before a use, but Interact does not, so CallInteract still runs
  // the event.
  setCanInteract(false);
}

void Interactable::ActivePointerEnter(bool _bool) {
  setInteractWhenEnter(_bool);
}

}  // namespace hollow

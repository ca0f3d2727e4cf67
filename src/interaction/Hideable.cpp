#include "interaction/Hideable.h"

#include "monster/MonsterSenses.h"
#include "platform/net/NetClient.h"
#include "player/PlayerController.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(Hideable) {
  t.Field("hidePosition", &Hideable::hidePosition)
      .Field("outPosition", &Hideable::outPosition)
      .Field("State", &Hideable::State)
      .Field("OnHideIn", &Hideable::OnHideIn)
      .Field("OnHideOut", &Hideable::OnHideOut)
      .Field("PV", &Hideable::PV)
      .Field("button", &Hideable::button)
      .Field("hide", &Hideable::hide)
      // Anybody in the room hides (buffered) and leaves (not buffered) through it.
      .Rpc(session::rpc::Interact.data(), &Hideable::Interact, RpcSender::Anyone)
      .Operation("ClearHiding", &Hideable::ClearHiding)
      .Operation("ChangeInteract", &Hideable::ChangeInteract);
}

namespace {

void PutAt(Transform& character, const Transform* spot) {
  if (!spot) return;
  character.setPosition(spot->position());
  character.setRotation(spot->rotation());
}

}  // namespace

void Hideable::Awake() {
  // Copies the configured values into the properties that InteractMain queries before it sends a
  // use.
  setCanInteract(true);
  setUseHand(_UseHand);
  setOnInteractEvent(_OnInteract);
  setTipText(_TipText);
  setClassName(_Classname);
}

void Hideable::Interact(int32_t id) {
  net::NetView* view = net::NetClient::Of(*world()).GetView(id);
  PlayerController* controller = view ? view->GetComponent<PlayerController>() : nullptr;
  if (!controller) {
    log().Warning(describe() + ": no character with view id " + std::to_string(id) +
                  "; the hiding place is not used");
    return;
  }
  if (isHiding && id != occupant_) {
    log().Info(describe() + ": view " + std::to_string(id) + " cannot use it while view " +
               std::to_string(occupant_) + " hides here");
    return;
  }
  Transform& character = *controller->transform();
  Hand* hand = controller->handInteract.get();
  bool holding = hand && hand->holding();
  // The get-out button is the screen's, shared by every hiding place: only this
  // client's own character rewires it, or another player's use of another place would
  // take the way out from whoever hides here.
  Button* getOut = view->isMine() ? button.get() : nullptr;
  if (getOut) getOut->onClick.RemoveAllListeners();

  if (isHiding) {
    isHiding = false;
    occupant_ = 0;
    ForgetHide();
    if (view->isMine()) {
      controller->SetState(false, State);
      if (Object* shown = hide.get(); shown && holding) shown->SetActive(true);
      PutAt(character, outPosition.get());
      controller->GetUp();
      OnHideOut.Invoke();
    }
  } else {
    isHiding = true;
    occupant_ = id;
    Vec3 exit = outPosition ? outPosition->position() : transform()->position();
    MonsterSenses::PlayerHid(*world(), *controller, exit);
    if (view->isMine()) {
      controller->SetState(true, State);
      if (Object* shown = hide.get(); shown && holding) shown->SetActive(false);
      if (getOut) {
        Ref<net::NetView> place = PV;
        getOut->onClick.AddListener([place, id] {
          if (net::NetView* v = place.get())
            v->RPC(session::rpc::Interact, net::RpcTarget::All, id);
        });
      }
      OnHideIn.Invoke();
    }
    PutAt(character, hidePosition.get());
  }
  OnInteractEvent().Invoke();
}

Hideable* Hideable::Hiding(World& world, int32_t id) {
  if (id == 0) return nullptr;
  for (Hideable* place : world.FindObjectsOfType<Hideable>())
    if (place->occupant() == id) return place;
  return nullptr;
}

void Hideable::GetOut() {
  if (net::NetView* v = PV.get(); v && isHiding)
    v->RPC(session::rpc::Interact, net::RpcTarget::All, occupant_);
}

void Hideable::ClearHiding() {
  if (!isHiding) return;
  isHiding = false;
  occupant_ = 0;
  ForgetHide();
  setCanInteract(true);
}

// A hider whose character went (its player left or its game died) never sends the way
// out: the place would stay taken until the next day.
void Hideable::Update() {
  if (!isHiding || net::NetClient::Of(*world()).GetView(occupant_)) return;
  log().Info(describe() + ": view " + std::to_string(occupant_) + " is gone; the place is free");
  ClearHiding();
}

// A hide is kept in the room for later joiners, the way out is not: once the place is
// free again the host drops the kept hide, so a returning player finds it free and the
// room keeps at most one hide per place.
void Hideable::ForgetHide() {
  net::NetClient& client = net::NetClient::Of(*world());
  if (client.inRoom() && client.isMasterClient()) client.RemoveRPCs(PV.get());
}

void Hideable::ChangeInteract() {
  setCanInteract(!isHiding);
}

}  // namespace hollow

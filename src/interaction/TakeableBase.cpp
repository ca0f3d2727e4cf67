#include "interaction/TakeableBase.h"

#include "monster/MonsterSenses.h"
#include "platform/engine/World.h"
#include "platform/net/NetClient.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "player/Hand.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(TakeableBase) {
  t.Field("_ItemName", &TakeableBase::_ItemName)
      .Field("m_Mesh", &TakeableBase::m_Mesh)
      .Field("m_Material", &TakeableBase::m_Material)
      .Field("Clip", &TakeableBase::Clip)
      .Field("_takeClip", &TakeableBase::_takeClip)
      .Field("Source", &TakeableBase::Source)
      .Field("PV", &TakeableBase::PV)
      .Field("PVRB", &TakeableBase::PVRB)
      .Field("rot", &TakeableBase::rot)
      .Field("pos", &TakeableBase::pos)
      .Field("localrot", &TakeableBase::localrot)
      .Field("localpos", &TakeableBase::localpos)
      .Field("INTERACT_LAYER", &TakeableBase::INTERACT_LAYER)
      .Field("CAMERA_LAYER", &TakeableBase::CAMERA_LAYER)
      // Only the holder or the host: a guest must not pull an item out of another
      // player's hand, drop it or use it up.
      .Rpc(session::rpc::SetTakeRPC.data(), &TakeableBase::SetTakeRPC, RpcSender::Holder)
      .Rpc(session::rpc::SetDropRPC.data(), &TakeableBase::SetDropRPC, RpcSender::Holder)
      .Rpc(session::rpc::DestroyItem.data(), &TakeableBase::DestroyItem, RpcSender::Holder)
      .Operation("Drop", &TakeableBase::Drop);
}

namespace {

// Walks up through the parents as well, because destroying an ancestor takes the object with it. A
// null object counts as gone.
bool Vanishing(const Object* o) {
  for (const Transform* t = o ? o->transform() : nullptr; t; t = t->parent())
    if (t->object()->destroying()) return true;
  return o == nullptr;
}

}  // namespace

// Lets through local calls, calls from a sender who was host, any call on a free item and calls
// from the holder. If actor 3 holds the item, a drop sent by actor 4, a guest, is logged and
// refused.
bool TakeableBase::SenderMayChange(const char* method) {
  const net::Stamp* sender = net::NetClient::Of(*world()).currentSender();
  // Called here, not received: this client's own steps.
  if (!sender || sender->wasMaster || !carried_ || sender->actor == holderActor_) return true;
  log().Warning("net: RPC \"" + std::string(method) + "\" on " + name() + " from actor " +
                std::to_string(sender->actor) + " dropped: actor " + std::to_string(holderActor_) +
                " holds it");
  // A take that lost a race: the host tells everybody who holds it.
  net::NetClient& client = net::NetClient::Of(*world());
  // The host sends the take again with the recorded holder's view id, so a client that had
  // attached the item to the other taker moves it back.
  if (std::string_view(method) == session::rpc::SetTakeRPC && client.isMasterClient() && PV)
    PV->RPC(session::rpc::SetTakeRPC, net::RpcTarget::All, holderView_);
  return false;
}

void TakeableBase::SetTakeRPC(int32_t ıd) {
  if (!SenderMayChange("SetTakeRPC")) return;
  net::NetClient& client = net::NetClient::Of(*world());
  net::NetView* taker = client.GetView(ıd);
  if (!taker) {
    log().Warning(describe() + ": no character with view id " + std::to_string(ıd) +
                  "; the item is not attached");
    return;
  }
  // A guest takes into its own hand only.
  const net::Stamp* sender = client.currentSender();
  // The host is exempt, because its corrective take names another player's character.
  if (sender && !sender->wasMaster && taker->ownerActor() != sender->actor) {
    log().Warning("net: RPC \"SetTakeRPC\" on " + name() + " from actor " +
                  std::to_string(sender->actor) + " dropped: view " + std::to_string(ıd) +
                  " is not its character");
    return;
  }
  // Taken away from another character here: that character's hand lets go.
  if (Object* before = holder_.get(); before && before != taker->object())
    if (auto* hand = before->GetComponent<Hand>()) hand->LetGo(object());
  if (!PVRB) PVRB = GetComponent<RigidbodyView>();
  // Arms the landing sound for the next collision that is not with a player.
  CanPlay = true;
  transform()->SetParent(taker->object()->transform(), true);
  transform()->setLocalPosition(pos);
  transform()->setLocalEulerAngles(rot);
  // While carried, the item follows its parent, so the synchronising view and the body are removed
  // and the collider is switched off. Release undoes all three.
  if (RigidbodyView* view = PVRB.get()) world()->Destroy(view);
  if (auto* body = GetComponent<Rigidbody>()) world()->Destroy(body);
  if (auto* collider = GetComponent<Collider>()) collider->setEnabled(false);
  // Recorded only after every refusal above, so a rejected take leaves the previous holder in
  // force.
  carried_ = true;
  holderActor_ = taker->ownerActor();
  holderView_ = ıd;
  holder_ = taker->object();
}

void TakeableBase::SetDropRPC() {
  if (!carried_) return;  // already free here: nothing to let go of
  if (!SenderMayChange("SetDropRPC")) return;
  Release();
}

// Shared by the remote drop and the local fall when the holder is gone, so it checks no permission
// itself.
void TakeableBase::Release() {
  carried_ = false;
  holderActor_ = 0;
  holderView_ = 0;
  holder_ = nullptr;
  transform()->SetParent(nullptr, true);
  if (auto* collider = GetComponent<Collider>()) collider->setEnabled(true);
  auto* body = GetComponent<Rigidbody>();
  // A take destroys the body and the view, so they are added again here, but one still present is
  // reused.
  if (!body) body = object()->AddComponent<Rigidbody>();
  CreateCustomRigidbody(body);
  auto* view = GetComponent<RigidbodyView>();
  if (!view) view = object()->AddComponent<RigidbodyView>();
  PVRB = view;
  if (net::NetView* netView = PV.get()) {
    // The view destroyed by the take leaves an empty entry behind; clearing such entries keeps the
    // list from growing with each take and drop.
    std::erase_if(netView->observed, [](const Ref<Component>& c) { return !c; });
    netView->observed.emplace_back(view);
  }
}

void TakeableBase::DestroyItem() {
  if (!SenderMayChange("DestroyItem")) return;
  net::NetClient& client = net::NetClient::Of(*world());
  net::NetView* view = PV.get();
  // The host takes a spawned item out of the room as well, so that a later joiner
  // never sees an item that is gone for everybody else.
  if (view && view->spawned() && client.inRoom() && client.isMasterClient())
    client.Destroy(object());
  else
    world()->Destroy(object());
}

void TakeableBase::Drop() {
  if (AudioSource* player = Source.get(); player && !Clip.empty()) player->PlayOneShot(Clip);
  // Each client may play the sound, but only the host reports it, so one landing is not reported
  // by every machine.
  if (net::NetClient::Of(*world()).isMasterClient())
    MonsterSenses::HeardSound(*world(), transform()->position());
}

Rigidbody* TakeableBase::CreateCustomRigidbody(Rigidbody* rb) {
  if (!rb) return nullptr;
  // Continuous detection helps keep a fast-falling item from passing through thin geometry, and
  // interpolation smooths its motion between physics steps.
  rb->collisionDetection = CollisionDetectionMode::Continuous;
  rb->interpolation = RigidbodyInterpolation::Interpolate;
  rb->useGravity = true;
  return rb;
}

void TakeableBase::OnCollisionEnter(const Collision& collision) {
  // The carrier's own capsule is not a landing.
  if (collision.object && collision.object->CompareTag("Player")) return;
  // Player contacts return above without disarming, which saves the sound for the real landing.
  // Later bounces, and items never taken, stay silent.
  if (!CanPlay) return;
  CanPlay = false;
  Drop();
}

// The other clients keep the item where it hung until the host's drop reaches them:
// a take that follows that drop then never crosses it on the way.
void TakeableBase::ReleaseIfHolderGone() {
  if (!carried_ || !Vanishing(holder_.get())) return;
  net::NetClient& client = net::NetClient::Of(*world());
  net::NetView* view = PV.get();
  bool inRoom = client.inRoom() && view;
  if (inRoom && !client.isMasterClient()) return;
  log().Info(name() + ": its holder is gone; it falls");
  if (inRoom)
    view->RPC(session::rpc::SetDropRPC, net::RpcTarget::AllBuffered);
  else
    Release();
}

void TakeableBase::Update() {
  ReleaseIfHolderGone();
}

// Checks again late in the frame to catch a holder whose destruction began after this item's
// Update.
void TakeableBase::LateUpdate() {
  ReleaseIfHolderGone();
}

}  // namespace hollow

#include "player/PlayerVisual.h"

#include "platform/net/NetClient.h"
#include "player/PlayerController.h"
#include "session/Actions.h"
#include "session/PlayerManager.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(PlayerVisual) {
  t.Field("animator", &PlayerVisual::animator)
      .Field("PV", &PlayerVisual::PV)
      .Field("hand", &PlayerVisual::hand)
      .Field("_allJoints", &PlayerVisual::_allJoints)
      .Field("_allRigidbodyParts", &PlayerVisual::_allRigidbodyParts)
      .Field("_allCollider", &PlayerVisual::_allCollider)
      .Field("_controller", &PlayerVisual::_controller)
      .Field("_camera", &PlayerVisual::_camera)
      .Operation("DeadCall", &PlayerVisual::DeadCall)
      .Operation("HandlePlayerDeath", &PlayerVisual::HandlePlayerDeath)
      .Rpc("DeadRPC", &PlayerVisual::DeadRPC, RpcSender::Owner)
      .Operation("SetRagdollState", &PlayerVisual::SetRagdollState)
      .Operation("RemoveCharacterComponents", &PlayerVisual::RemoveCharacterComponents);
}

void PlayerVisual::DeadCall(int32_t state) {
  if (isDead || !PV || !PV->isMine()) return;
  isDead = true;
  if (PlayerController* controller = _controller.get())
    controller->Dead(state);
  else
    log().Warning(describe() + ": no _controller; the death locks nothing");
  if (PlayerManager* director = PlayerManager::instance) director->LocalPlayerisLive(false);
  PV->RPC(session::rpc::DeadRPC, net::RpcTarget::All);
}

void PlayerVisual::HandlePlayerDeath(int32_t states) {
  if (PlayerController* controller = _controller.get()) controller->Dead(states);
}

void PlayerVisual::DeadRPC() {
  if (Animator* a = animator.get()) a->setEnabled(false);
  if (PV && !PV->isMine())
    if (PlayerManager* director = PlayerManager::instance) director->RemoveCamera(_camera.get());
  SetRagdollState(true);
  StartRoutine(Ragdoll());
}

Routine PlayerVisual::Ragdoll() {
  log().Info("ölüyorumss");
  Transform* mount = animator ? animator->transform() : nullptr;
  if (Transform* body = mount ? mount->GetChild(0) : nullptr) {
    if (PlayerManager* director = PlayerManager::instance) director->AddCorps(body->object());
    body->SetParent(nullptr, true);
  }
  co_await Seconds(kCorpseSeconds);
  Actions::onDeathAction.Invoke();
  RemoveCharacterComponents();
  co_await Seconds(kRemoveSeconds);
  if (PV && PV->isMine()) net::NetClient::Of(*world()).Destroy(object());
}

void PlayerVisual::SetRagdollState(bool state) {
  for (const Ref<Collider>& c : _allCollider)
    if (c) c->setEnabled(state);
  for (const Ref<Rigidbody>& b : _allRigidbodyParts)
    if (b) b->isKinematic = !state;
}

void PlayerVisual::RemoveCharacterComponents() {
  RemoveAllCharacterJoints();
  RemoveAllRigidbodies();
  RemoveAllColliders();
}

void PlayerVisual::RemoveAllCharacterJoints() {
  for (const Ref<CharacterJoint>& j : _allJoints)
    if (j) world()->Destroy(j.get());
}

void PlayerVisual::RemoveAllRigidbodies() {
  for (const Ref<Rigidbody>& b : _allRigidbodyParts)
    if (b) world()->Destroy(b.get());
}

void PlayerVisual::RemoveAllColliders() {
  for (const Ref<Collider>& c : _allCollider)
    if (c) world()->Destroy(c.get());
}

}  // namespace hollow

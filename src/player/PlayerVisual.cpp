/*
 * Gives a character its skin body and turns that body into a corpse at death. On the owner's
 * client Start runs Visual, which spawns the body and sends SetSkin; SetSkin mounts the body and
 * fills the joint, rigidbody and collider lists. SetRagdollState and the Remove methods work on
 * those lists and not on the hierarchy, so they still reach the body once it is detached. DeadCall
 * does the owner's part of a death and sends DeadRPC, which starts the routine Ragdoll.
 */
#include "player/PlayerVisual.h"

#include "platform/net/NetClient.h"
#include "platform/physics/Physics.h"
#include "player/PlayerController.h"
#include "session/Actions.h"
#include "session/PlayerManager.h"
#include "session/vocabulary.h"
#include "ui/UIevent.h"

namespace hollow {

HOLLOW_TYPE(PlayerVisual) {
  t.Field("animator", &PlayerVisual::animator)
      .Field("data", &PlayerVisual::data)
      .Field("PV", &PlayerVisual::PV)
      .Field("hand", &PlayerVisual::hand)
      .Field("_allJoints", &PlayerVisual::_allJoints)
      .Field("_allRigidbodyParts", &PlayerVisual::_allRigidbodyParts)
      .Field("_allCollider", &PlayerVisual::_allCollider)
      .Field("_controller", &PlayerVisual::_controller)
      .Field("mineSkinObject", &PlayerVisual::mineSkinObject)
      .Field("_camera", &PlayerVisual::_camera)
      .Operation("Visual", &PlayerVisual::Visual)
      .Rpc("SetSkin", &PlayerVisual::SetSkin, RpcSender::Owner)
      .Operation("SetCameraExaptionLayer", &PlayerVisual::SetCameraExaptionLayer)
      .Operation("DeadCall", &PlayerVisual::DeadCall)
      .Operation("HandlePlayerDeath", &PlayerVisual::HandlePlayerDeath)
      .Rpc("DeadRPC", &PlayerVisual::DeadRPC, RpcSender::Owner)
      .Operation("SetRagdollState", &PlayerVisual::SetRagdollState)
      .Operation("RemoveCharacterComponents", &PlayerVisual::RemoveCharacterComponents);
}

namespace {
constexpr int32_t kOwnHeadLayer = 13;  // the owner's camera does not draw its own head
constexpr int32_t kVisibleLayer = 0;
}  // namespace

void PlayerVisual::Start() {
  // The other clients spawn nothing themselves; they get the body through SetSkin.
  if (PV && PV->isMine()) Visual();
}

// ---- the skin body

void PlayerVisual::Visual() {
  net::NetClient& client = net::NetClient::Of(*world());
  const net::PlayerInfo* owner = PV ? client.player(PV->ownerActor()) : nullptr;
  log().Info("Calling Visual for: " + (owner ? owner->nickname : client.nickname()));
  auto skinId = owner ? session::ReadProperty<int32_t>(owner->properties, session::keys::PlayerSkin)
                      : std::nullopt;
  if (!skinId) {
    log().Warning(describe() + ": the player has no int \"PlayerSkin\"; the character has no body");
    return;
  }
  const PlayerSkin* skin = GetSkin(*skinId);
  if (!skin) {
    log().Warning(describe() + ": skin " + std::to_string(*skinId) +
                  " is not in the catalogue; the character has no body");
    return;
  }
  Object* body =
      client.Instantiate(std::string(session::templates::SkinsFolder) + skin->characterName,
                         Vec3(0), math::Identity());
  SkinObject* skinObject = body ? body->GetComponent<SkinObject>() : nullptr;
  if (!skinObject || !skinObject->PV) {
    log().Error(describe() + ": \"" + std::string(session::templates::SkinsFolder) +
                skin->characterName + "\" has no SkinObject with its NetView; no body");
    // A spawned body that cannot be announced is destroyed again, so no unmounted body is left
    // behind.
    if (body) client.Destroy(body);
    return;
  }
  const int32_t skinID = skin->ID;  // the catalogue entry may not outlive the send
  // Sent only after the body has passed the test above, since the call carries the view id of its
  // SkinObject. The sender receives it too, so the owner's own body is mounted by SetSkin as well.
  PV->RPC(session::rpc::SetSkin, net::RpcTarget::AllBuffered, skinObject->PV->viewId, skinID);
  mineSkinObject = skinObject;
  // The hand takes over the view of the body's Holder here and not in SetSkin, so only the client
  // that spawned the body makes this change.
  if (hand) {
    if (auto* holder =
            skinObject->Holder ? skinObject->Holder->GetComponent<net::NetView>() : nullptr)
      hand->PV = holder;
    else
      log().Warning(describe() + ": the body's Holder has no NetView; the hand keeps its own");
  }
  // Works on mineSkinObject, so it must come after that assignment.
  SetCameraExaptionLayer(kOwnHeadLayer);
}

const PlayerSkin* PlayerVisual::GetSkin(int32_t ıd) {
  return PlayerSkinData::Of(*world(), data).Find(ıd);
}

void PlayerVisual::SetSkin(int32_t ıd, int32_t playerID) {
  net::NetView* view = net::NetClient::Of(*world()).GetView(ıd);
  // SkinObject is looked for on the topmost object above the view, so the view may sit on a child,
  // but the body must not yet be mounted under a character.
  Object* body = view ? view->object()->transform()->root()->object() : nullptr;
  SkinObject* skin = body ? body->GetComponent<SkinObject>() : nullptr;
  // Only a body its own player spawned may be mounted: a view id naming anything else
  // (another character, the monster, a scene object) would be torn out of its place.
  if (!skin || !skin->PV || !PV || skin->PV->ownerActor() != PV->ownerActor() ||
      skin->PV->isRoomView()) {
    log().Warning(describe() + ": view " + std::to_string(ıd) +
                  " is not a skin body of this character's player; nothing mounted");
    return;
  }
  Animator* rig = animator.get();
  if (!rig) {
    log().Warning(describe() + ": no animator to mount the body on");
    return;
  }
  if (body->transform()->parent() == rig->transform()) return;  // mounted already
  body->transform()->SetParent(rig->transform(), false);
  skin->Wear();
  if (!body->activeSelf()) body->SetActive(true);  // hidden while nobody wore it
  // Here `playerID` is the catalogue ID of a skin. Rebind follows both the mounting and the new
  // avatar, so that the rig binds to the bones of this body.
  if (const PlayerSkin* entry = GetSkin(playerID)) {
    rig->avatar = entry->avatar;
    rig->Rebind();
  } else {
    log().Warning(describe() + ": skin " + std::to_string(playerID) +
                  " is not in the catalogue; the rig stays as it is");
  }
  // The lists must be filled before SetRagdollState below, which switches off just the parts they
  // name.
  _allJoints = skin->allJoints;
  _allRigidbodyParts = skin->allRigidbodyParts;
  _allCollider = skin->allColliders;
  // Only the cameras of other players' characters are handed to the director; DeadRPC takes them
  // out again under the same condition.
  if (!PV->isMine())
    if (PlayerManager* director = PlayerManager::instance)
      director->AddCamera(_camera.get(), skin->cameraExaption);
  SetRagdollState(false);
}

void PlayerVisual::SetCameraExaptionLayer(int32_t _layer) {
  SkinObject* skin = mineSkinObject.get();
  if (!skin) return;
  for (const ObjectRef& part : skin->cameraExaption)
    if (Object* o = part.get()) o->setLayer(_layer);
}

SkinObject* PlayerVisual::mountedBody() const {
  Animator* rig = animator.get();
  Transform* child = rig ? rig->transform()->GetChild(0) : nullptr;
  return child ? child->object()->GetComponent<SkinObject>() : nullptr;
}

// ---- death

void PlayerVisual::DeadCall(int32_t state) {
  if (isDead || !PV || !PV->isMine()) return;
  // Set before the steps below, so a further death call, even one raised by them, returns at the
  // top.
  isDead = true;
  if (PlayerController* controller = _controller.get())
    controller->Dead(state);
  else
    log().Warning(describe() + ": no _controller; the death locks nothing");
  if (UIevent* screen = UIevent::instance)
    screen->ChangeSpectatorMod();
  else
    log().Warning(describe() + ": no screen hub; the death screen and spectating are skipped");
  if (PlayerManager* director = PlayerManager::instance) director->LocalPlayerisLive(false);
  // Undoes the layer given in Visual, so the owner's client can draw the corpse with its head.
  SetCameraExaptionLayer(kVisibleLayer);
  // The sender is among the receivers, so the owner's ragdoll also starts in DeadRPC.
  PV->RPC(session::rpc::DeadRPC, net::RpcTarget::All);
}

// Passes the death to the controller alone: isDead is left as it is and no other client is told.
void PlayerVisual::HandlePlayerDeath(int32_t states) {
  if (PlayerController* controller = _controller.get()) controller->Dead(states);
}

void PlayerVisual::DeadRPC() {
  // A running animator would keep posing the bones that physics is about to move.
  if (Animator* a = animator.get()) a->setEnabled(false);
  if (PV && !PV->isMine())
    if (PlayerManager* director = PlayerManager::instance) director->RemoveCamera(_camera.get());
  // The capsule stays (the copies still enter dead zones), but it must not shove its
  // own ragdoll aside: a dead character's layer does not meet the ragdolls' layer.
  Physics::IgnoreLayerCollision(kDeadCharacterLayer, kRagdollLayer);
  object()->setLayer(kDeadCharacterLayer);
  // Comes after the layer changes, so the ragdoll's colliders are switched on when the capsule
  // already ignores them.
  SetRagdollState(true);
  StartRoutine(Ragdoll());
}

Routine PlayerVisual::Ragdoll() {
  log().Info("ölüyorumss");
  Transform* mount = animator ? animator->transform() : nullptr;
  if (Transform* body = mount ? mount->GetChild(0) : nullptr) {
    if (PlayerManager* director = PlayerManager::instance) director->AddCorps(body->object());
    // The character is destroyed about 4 s after the death (3 + 1), and a body still under it
    // would go too.
    body->SetParent(nullptr, true);
  }
  co_await Seconds(kCorpseSeconds);
  Actions::onDeathAction.Invoke();
  RemoveCharacterComponents();
  co_await Seconds(kRemoveSeconds);
  // One client removes the character for all, so the others end the routine here.
  if (PV && PV->isMine()) net::NetClient::Of(*world()).Destroy(object());
}

void PlayerVisual::SetRagdollState(bool state) {
  // On a death the colliders come on before the bodies are released, so no part is simulated
  // without its shape.
  for (const Ref<Collider>& c : _allCollider)
    if (c) c->setEnabled(state);
  for (const Ref<CharacterJoint>& j : _allJoints)
    if (j) j->enableCollision = state;
  for (const Ref<Rigidbody>& b : _allRigidbodyParts)
    if (b) b->isKinematic = !state;
}

void PlayerVisual::RemoveCharacterComponents() {
  // Joints go before the bodies they connect, so none is left tied to a removed body. With the
  // animator off and the bodies gone, the corpse keeps its last pose.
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

/*
 * Runs a timed explosion: StartFireVoid begins a wait, after which the host alone sends the call
 * that runs Escape on each client. A client has to run StartFire itself to have its player's
 * camera animator picked up there.
 */
#include "interaction/Toilet.h"

#include "platform/engine/Log.h"

#include "platform/net/NetClient.h"
#include "player/PlayerController.h"
#include "session/PlayerManager.h"

namespace hollow {

namespace {
// Registration and sending share this constant, so the two names cannot drift apart.
constexpr std::string_view kEscape = "Escape";
}  // namespace

HOLLOW_TYPE(Toilet) {
  t.Field("PV", &Toilet::PV)
      .Field("Explosion", &Toilet::Explosion)
      .Field("Normal", &Toilet::Normal)
      .Field("OnExplosionEvent", &Toilet::OnExplosionEvent)
      .Field("CameraAnimation", &Toilet::CameraAnimation)
      .Field("source", &Toilet::source)
      .Field("clip", &Toilet::clip)
      // Only the host decides when the toilet explodes.
      .Rpc(kEscape.data(), &Toilet::Escape, RpcSender::Master)
      .Operation("StartFireVoid", &Toilet::StartFireVoid)
      .Operation("StartFireSound", &Toilet::StartFireSound)
      .Operation("RPCExplosion", &Toilet::RPCExplosion)
      .Operation("Escape", &Toilet::Escape);
}

void Toilet::StartFireVoid() {
  StartRoutine(StartFire());
}

Routine Toilet::StartFire() {
  PlayerManager* manager = PlayerManager::instance;
  Object* own = manager ? manager->player.get() : nullptr;
  PlayerController* controller = own ? own->GetComponent<PlayerController>() : nullptr;
  // A missing manager, player or controller leaves the reference empty, and Escape then skips the
  // camera.
  CameraAnimation = controller ? controller->cameraAnimation : Ref<Animator>();
  co_await Seconds(3);
  // Tested after the wait, so whoever is host at that moment sends the explosion.
  if (net::NetClient::Of(*world()).isMasterClient()) RPCExplosion();
}

void Toilet::StartFireSound() {}

void Toilet::RPCExplosion() {
  net::NetView* view = PV.get();
  if (!view) {
    log().Warning(describe() + ": no NetView; the explosion is not sent");
    return;
  }
  view->RPC(kEscape, net::RpcTarget::All);
}

void Toilet::Escape() {
  // A missing source or empty clip skips only the sound; the event still runs.
  if (AudioSource* player = source.get(); player && !clip.empty()) player->PlayOneShot(clip);
  OnExplosionEvent.Invoke();
  if (Animator* camera = CameraAnimation.get()) {
    camera->SetTrigger("Explosion");
    // Restores normal speed in case the animator was stopped or slowed.
    camera->speed = 1;
  }
}

}  // namespace hollow

#include "player/PlayerController.h"

#include "platform/net/NetClient.h"
#include "session/PlayerManager.h"
#include "session/vocabulary.h"

namespace hollow {

HOLLOW_TYPE(PlayerController) {
  t.Field("cameraTransform", &PlayerController::cameraTransform)
      .Field("PV", &PlayerController::PV)
      .Field("_FloatingText", &PlayerController::_FloatingText)
      .Field("handCamera", &PlayerController::handCamera)
      .Operation("OnPlayerJoin", &PlayerController::OnPlayerJoin);
}

void PlayerController::Awake() {
  PlayerManager* director = PlayerManager::instance;
  manager = director ? director : world()->FindObjectOfType<PlayerManager>();
  Actions::onPlayerJoin.Subscribe(this, &PlayerController::OnPlayerJoin);
}

void PlayerController::Start() {
  if (PV && PV->isMine()) {
    if (_FloatingText) _FloatingText->object()->SetActive(false);
    FloatingText();
    if (manager) manager->CurrentPlayerController = this;
    return;
  }
  Actions::onPlayerJoin.Unsubscribe(this, &PlayerController::OnPlayerJoin);
  if (manager && _FloatingText) manager->AllPlayerTexts.push_back(_FloatingText);
  if (cameraTransform)
    if (auto* cam = cameraTransform->object()->GetComponent<Camera>()) cam->setEnabled(false);
  if (handCamera) handCamera->setEnabled(false);
  if (PV)
    if (const net::PlayerInfo* owner = net::NetClient::Of(*world()).player(PV->ownerActor()))
      FloatingTextSetName(owner->nickname);
  Actions::onPlayerJoin.Invoke();
  setEnabled(false);
}

void PlayerController::OnDisable() {
  Actions::onPlayerJoin.Unsubscribe(this, &PlayerController::OnPlayerJoin);
}

void PlayerController::OnDestroy() {
  Actions::onPlayerJoin.Unsubscribe(this, &PlayerController::OnPlayerJoin);
}

void PlayerController::FloatingTextSetName(std::string name) {
  if (_FloatingText && _FloatingText->texts) _FloatingText->texts->SetText(std::move(name));
}

void PlayerController::FloatingText() {
  if (!manager) return;
  for (const Ref<hollow::FloatingText>& tag : manager->AllPlayerTexts)
    if (tag) tag->maincam = cameraTransform;
}

void PlayerController::OnPlayerJoin() {
  FloatingTextSetName(net::NetClient::Of(*world()).nickname());
  FloatingText();
}

}  // namespace hollow

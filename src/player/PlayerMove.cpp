/*
 * Shifts the object's local position in small steps while the bound movement keys are held;
 * without a GameInput it stays where it is.
 */
#include "player/PlayerMove.h"

#include "platform/engine/World.h"
#include "ui/GameInput.h"

namespace hollow {

HOLLOW_TYPE(PlayerMove) {
  t.Field("X", &PlayerMove::X)
      .Field("Y", &PlayerMove::Y)
      .Field("Sensitivity", &PlayerMove::Sensitivity)
      .Field("speed", &PlayerMove::speed);
}

void PlayerMove::Update() {
  GameInput* keys = GameInput::Key();
  if (!keys) return;
  // Scaling by the frame time makes the speed independent of the frame rate: 20 units per second
  // over 0.02 s is a step of 0.4.
  float t = time().deltaTime;
  Transform* tr = transform();
  Vec3 forward = tr->forward();
  Vec3 right = tr->right();
  // Each key on its own: opposite keys held together cancel out.
  if (keys->GetKey("Forward")) tr->setLocalPosition(tr->localPosition() + forward * speed * t);
  if (keys->GetKey("Back")) tr->setLocalPosition(tr->localPosition() - forward * speed * t);
  if (keys->GetKey("Left")) tr->setLocalPosition(tr->localPosition() - right * speed * t);
  if (keys->GetKey("Right")) tr->setLocalPosition(tr->localPosition() + right * speed * t);
}

}  // namespace hollow

/*
 * Copies a transform over the network: the writing side sends the enabled parts, the reading side
 * stores them as targets, and Update moves the transform towards them each frame. Both sides need
 * the same sync flags, as the parts carry no labels here and are read in the order written.
 */
#include "platform/net/TransformView.h"

#include "platform/net/NetClient.h"

namespace hollow::net {

HOLLOW_TYPE(TransformView) {
  t.Field("syncPosition", &TransformView::syncPosition)
      .Field("syncRotation", &TransformView::syncRotation)
      .Field("syncScale", &TransformView::syncScale)
      .Field("teleportDistance", &TransformView::teleportDistance);
}

void TransformView::OnSerializeView(NetStream& stream) {
  Transform* t = transform();
  if (stream.isWriting()) {
    if (syncPosition) stream.SendNext(t->position());
    if (syncRotation) stream.SendNext(t->rotation());
    if (syncScale) stream.SendNext(t->localScale());
    return;
  }
  bool ok = true;
  // ReceiveNext stands before `&& ok` so that it still runs after an earlier part has failed.
  if (syncPosition) ok = stream.ReceiveNext(position_) && ok;
  if (syncRotation) ok = stream.ReceiveNext(rotation_) && ok;
  if (syncScale) ok = stream.ReceiveNext(scale_) && ok;
  if (!ok) return;  // a stream of another shape: keep the last good state
  float jump = math::Distance(t->position(), position_);
  if (!received_ || jump > teleportDistance) {
    if (syncPosition) t->setPosition(position_);
    if (syncRotation) t->setRotation(rotation_);
    if (syncScale) t->setLocalScale(scale_);
    received_ = true;
  }
  // The gaps are measured once per update and set the speed in Update, which stays constant until
  // the next one arrives.
  distance_ = math::Distance(t->position(), position_);
  angle_ = math::Angle(t->rotation(), rotation_);
}

void TransformView::Update() {
  auto* view = GetComponent<NetView>();
  if (!received_ || (view && view->isMine())) return;
  NetClient& client = NetClient::Of(*world());
  float perSecond = static_cast<float>(std::max(1, client.serializationRate));
  float dt = time().deltaTime;
  Transform* t = transform();
  if (syncPosition)
    t->setPosition(math::MoveTowards(t->position(), position_, distance_ * perSecond * dt));
  if (syncRotation)
    t->setRotation(math::RotateTowards(t->rotation(), rotation_, angle_ * perSecond * dt));
  if (syncScale) t->setLocalScale(scale_);
}

}  // namespace hollow::net

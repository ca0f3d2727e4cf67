/*
 * Sends and applies the monster's pose and agent velocity. Both branches of OnSerializeView use
 * the same order of values, so they must change together.
 */
#include "monster/CustomTransformView.h"

#include "platform/net/NetClient.h"

namespace hollow {

HOLLOW_TYPE(CustomTransformView) {
  t.Field("agent", &CustomTransformView::agent);
}

void CustomTransformView::OnSerializeView(net::NetStream& stream) {
  Transform* t = transform();
  NavMeshAgent* a = agent.get();
  if (stream.isWriting()) {
    if (!net::NetClient::Of(*world()).isMasterClient()) return;
    stream.SendNext(t->position());
    stream.SendNext(t->rotation());
    stream.SendNext(a ? a->velocity() : Vec3(0));
    return;
  }
  Vec3 position{0}, velocity{0};
  Quat rotation = math::Identity();
  // Everything is read into locals first, so a short stream changes nothing.
  if (!stream.ReceiveNext(position) || !stream.ReceiveNext(rotation) ||
      !stream.ReceiveNext(velocity))
    return;  // a stream of another shape: keep the last good state
  // Without an agent, or when the warp fails, the transform is placed directly.
  if (!a || !a->Warp(position)) t->setPosition(position);
  t->setRotation(rotation);
  if (a) a->setVelocity(velocity);
}

}  // namespace hollow

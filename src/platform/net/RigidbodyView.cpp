/*
 * Lets one function both write and read a body's placement and velocities, so the two halves must
 * keep the same order of values and both ends the same flags. Reading fills locals first: a stream
 * that runs short changes nothing.
 */
#include "platform/net/RigidbodyView.h"

#include "platform/physics/Rigidbody.h"

namespace hollow {

HOLLOW_TYPE(RigidbodyView) {
  t.Field("syncVelocity", &RigidbodyView::syncVelocity)
      .Field("syncAngularVelocity", &RigidbodyView::syncAngularVelocity)
      .Field("teleportDistance", &RigidbodyView::teleportDistance);
}

void RigidbodyView::OnSerializeView(net::NetStream& stream) {
  auto* body = GetComponent<Rigidbody>();
  Transform* t = transform();
  if (stream.isWriting()) {
    stream.SendNext(t->position());
    stream.SendNext(t->rotation());
    // A missing body still sends zeros, so the reader finds as many values as its flags expect.
    if (syncVelocity) stream.SendNext(body ? body->velocity() : Vec3(0));
    if (syncAngularVelocity) stream.SendNext(body ? body->angularVelocity() : Vec3(0));
    return;
  }
  Vec3 position{0}, velocity{0}, angular{0};
  Quat rotation = math::Identity();
  if (!stream.ReceiveNext(position) || !stream.ReceiveNext(rotation)) return;
  if (syncVelocity && !stream.ReceiveNext(velocity)) return;
  if (syncAngularVelocity && !stream.ReceiveNext(angular)) return;
  // Without a body the velocities were read but have nowhere to go.
  if (!body) {
    t->SetPositionAndRotation(position, rotation);
    return;
  }
  // Close copies drift back along the owner's motion; far ones jump.
  if (math::Distance(t->position(), position) > teleportDistance) {
    t->SetPositionAndRotation(position, rotation);
  } else {
    body->MovePosition(position);
    body->MoveRotation(rotation);
  }
  if (syncVelocity) body->setVelocity(velocity);
  if (syncAngularVelocity) body->setAngularVelocity(angular);
}

}  // namespace hollow

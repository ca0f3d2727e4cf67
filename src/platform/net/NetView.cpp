/*
 * Ties a view to the NetClient of its world, from registration in Awake to removal in OnDestroy.
 * Ownership requests and handovers leave here as remote calls on the view itself; nothing in this
 * code writes owner_, so a call returning does not by itself mean the owner has changed.
 */
#include "platform/net/NetView.h"

#include "platform/net/NetClient.h"

namespace hollow::net {

HOLLOW_TYPE(NetView) {
  t.Field("viewId", &NetView::viewId)
      .Field("ownershipTransfer", &NetView::ownershipTransfer)
      .Field("observed", &NetView::observed);
}

NetClient& NetView::client() const {
  return NetClient::Of(*world());
}

bool NetView::isMine() const {
  const NetClient& c = client();
  // A view with owner 0 follows the master role: when the master client changes, the answer here
  // changes while owner_ stays 0.
  if (owner_ == 0) return c.isMasterClient();
  return c.inRoom() && owner_ == c.localActor();
}

void NetView::RPCWith(std::string_view method, RpcTarget target, ValueList args) {
  client().SendRpc(*this, method, target, std::move(args));
}

void NetView::RequestOwnership() {
  switch (ownershipTransfer) {
    case OwnershipOption::Fixed:
      log().Warning(describe() + ": ownership is fixed; request ignored");
      return;
    case OwnershipOption::Takeover:
      // Buffered so that clients joining later also learn of the new owner; the Request case below
      // uses All, because a question to the present owner has no meaning for them.
      client().SendRpc(*this, "__TakeOwnership", RpcTarget::AllBuffered,
                       {Value(client().localActor())});
      return;
    case OwnershipOption::Request:
      client().SendRpc(*this, "__RequestOwnership", RpcTarget::All, {Value(client().localActor())});
      return;
  }
}

void NetView::TransferOwnership(int32_t actor) {
  if (!isMine()) {
    log().Warning(describe() + ": only its owner can hand it over");
    return;
  }
  client().SendRpc(*this, "__TransferOwnership", RpcTarget::AllBuffered, {Value(actor)});
}

void NetView::Awake() {
  client().Register(this);
}

void NetView::OnDestroy() {
  client().Unregister(this);
}

}  // namespace hollow::net

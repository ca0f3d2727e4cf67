/*
 * Changes the item's layer on the acting client, then announces the action through PV. The layer
 * step is not undone when PV is missing; the call is then only logged as not sent.
 */
#include "interaction/Cutter.h"

#include "session/vocabulary.h"

namespace hollow {

namespace {

// The item and the parts that draw it.
void SetLayerOfAll(Transform* t, int layer) {
  t->object()->setLayer(layer);
  // Recurses through the whole subtree, since setting a parent's layer does not reach its
  // children.
  for (Transform* child : t->children()) SetLayerOfAll(child, layer);
}

}  // namespace

HOLLOW_TYPE(Cutter) {
  t.Operation("SetTake", &Cutter::SetTake)
      .Operation("Destroy", &Cutter::Destroy)
      .Operation("SetDrop", &Cutter::SetDrop)
      .Operation("SetDropRPCCall", &Cutter::SetDropRPCCall);
}

void Cutter::Awake() {
  itemName_ = _ItemName;
  mesh_ = m_Mesh;
  // The contract takes a list of colours, so the single one becomes a list of one.
  material_ = {m_Material};
  localPosition_ = localpos;
  localRotation_ = localrot;
  takeClip_ = _takeClip;
}

void Cutter::Send(std::string_view method, net::RpcTarget target) {
  if (net::NetView* view = PV.get())
    view->RPC(method, target);
  else
    log().Warning(describe() + ": no NetView; \"" + std::string(method) + "\" not sent");
}

void Cutter::SetTake(int32_t ıd) {
  SetLayerOfAll(transform(), CAMERA_LAYER);
  // Does not go through Send, which has no room for the id argument.
  if (net::NetView* view = PV.get())
    view->RPC(session::rpc::SetTakeRPC, net::RpcTarget::AllBuffered, ıd);
  else
    log().Warning(describe() + ": no NetView; \"SetTakeRPC\" not sent");
}

void Cutter::Destroy() {
  Send(session::rpc::DestroyItem, net::RpcTarget::AllBuffered);
}

void Cutter::SetDrop() {
  SetLayerOfAll(transform(), INTERACT_LAYER);
  Send(session::rpc::SetDropRPC, net::RpcTarget::AllBuffered);
}

// Leaves the layers alone and is not kept for later joiners, unlike SetDrop.
void Cutter::SetDropRPCCall() {
  Send(session::rpc::SetDropRPC, net::RpcTarget::All);
}

}  // namespace hollow

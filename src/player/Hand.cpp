#include "player/Hand.h"

#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(Hand) {
  t.Field("anim", &Hand::anim)
      .Field("OnHandItem", &Hand::OnHandItem)
      .Field("localObj", &Hand::localObj)
      .Field("meshRenderer", &Hand::meshRenderer)
      .Field("meshfilter", &Hand::meshfilter)
      .Field("OnTake", &Hand::OnTake)
      .Field("OnDrop", &Hand::OnDrop)
      .Field("PV", &Hand::PV)
      .Field("dropbutton", &Hand::dropbutton)
      .Field("src", &Hand::src)
      .Operation("Drop", &Hand::Drop)
      .Operation("DropRPC", &Hand::DropRPC);
}

ITakeable* ITakeable::On(const Object* object) {
  if (!object) return nullptr;
  for (const auto& c : object->components())
    if (auto* item = dynamic_cast<ITakeable*>(c.get()); item && !c->destroying()) return item;
  return nullptr;
}

ITakeable* Hand::Handitem() const {
  return ITakeable::On(OnHandItem.get());
}

void Hand::Drop() {
  ITakeable* item = Handitem();
  if (!item) {
    log().Warning(describe() + ": Drop with empty hands; skipped");
    return;
  }
  log().Info("bırak");
  if (Button* button = dropbutton.get()) button->object()->SetActive(false);
  if (MeshRenderer* shown = meshfilter.get()) shown->mesh.clear();
  item->SetDrop();
  OnHandItem = nullptr;
  OnDrop.Invoke();
}

void Hand::DropRPC() {
  if (ITakeable* item = Handitem()) item->SetDropRPCCall();
}

int32_t Hand::GetID() {
  Object* item = OnHandItem.get();
  auto* view = item ? item->GetComponent<net::NetView>() : nullptr;
  return view ? view->viewId : 0;
}

}  // namespace hollow

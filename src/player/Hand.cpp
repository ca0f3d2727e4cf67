/*
 * Keeps one carried item in OnHandItem and mirrors it in the hand's display and drop button. Take
 * fills the hand, while Drop, DestroyItem and LetGo empty it and differ in what the item is told:
 * SetDrop, Destroy or nothing. DropRPC and GetID only read the reference and leave the display as
 * it is.
 */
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
      .Operation("DestroyItem", &Hand::DestroyItem)
      .Operation("PlaySound", &Hand::PlaySound)
      .Operation("DropRPC", &Hand::DropRPC);
}

ITakeable* Hand::Handitem() const {
  return ITakeable::On(OnHandItem.get());
}

void Hand::Awake() {
  // An empty display draws nothing until an item is taken.
  if (MeshRenderer* shown = meshfilter.get(); shown && shown->mesh.empty())
    shown->setEnabled(false);
}

void Hand::Take(Object* item, ITakeable* takeable) {
  if (!item || !takeable) return;
  if (Button* button = dropbutton.get()) button->object()->SetActive(true);
  // Drop still needs the old OnHandItem, so it runs before the new item's data is written; it also
  // clears the mesh and hides the button.
  if (holding()) Drop();
  takeable->SetTake(PV ? PV->viewId : 0);
  if (std::string clip = takeable->takeClip(); !clip.empty()) PlaySound(clip);
  // Needed a second time because Drop hides the button when the hand was already full.
  if (Button* button = dropbutton.get()) button->object()->SetActive(true);
  if (MeshRenderer* shown = meshfilter.get()) {
    shown->mesh = takeable->mesh();
    shown->setEnabled(!shown->mesh.empty());
  }
  if (MeshRenderer* paint = meshRenderer.get()) {
    // Only the first colour is used; an item without colours leaves the display in its previous
    // one.
    std::vector<Color> colours = takeable->material();
    if (!colours.empty()) paint->color = colours.front();
  }
  if (Object* display = localObj.get()) {
    display->transform()->setLocalPosition(takeable->localPosition());
    display->transform()->setLocalEulerAngles(takeable->localRotation());
  }
  // Set before OnTake runs, so its listeners already find the new item in the hand.
  OnHandItem = item;
  OnTake.Invoke();
}

void Hand::Drop() {
  ITakeable* item = Handitem();
  if (!item) {
    log().Warning(describe() + ": Drop with empty hands; skipped");
    return;
  }
  log().Info("bırak");
  if (Button* button = dropbutton.get()) button->object()->SetActive(false);
  if (MeshRenderer* shown = meshfilter.get()) {
    shown->mesh.clear();
    shown->setEnabled(false);
  }
  // The item is told first and the reference cleared next, so OnDrop's listeners see an empty
  // hand.
  item->SetDrop();
  OnHandItem = nullptr;
  OnDrop.Invoke();
}

void Hand::DestroyItem() {
  ITakeable* item = Handitem();
  if (!item) {
    log().Warning(describe() + ": DestroyItem with empty hands; skipped");
    return;
  }
  log().Info("yoket");
  if (Button* button = dropbutton.get()) button->object()->SetActive(false);
  if (MeshRenderer* shown = meshfilter.get()) {
    shown->mesh.clear();
    shown->setEnabled(false);
  }
  item->Destroy();
  OnHandItem = nullptr;
}

void Hand::LetGo(const Object* item) {
  // A notice about some other item, or one already let go, must not empty the hand.
  if (!item || OnHandItem.get() != item) return;
  if (Button* button = dropbutton.get()) button->object()->SetActive(false);
  if (MeshRenderer* shown = meshfilter.get()) {
    shown->mesh.clear();
    shown->setEnabled(false);
  }
  OnHandItem = nullptr;
}

void Hand::PlaySound(std::string clip) {
  if (AudioSource* player = src.get()) player->PlayOneShot(clip);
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

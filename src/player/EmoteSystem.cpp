/*
 * Relays emote button presses to whichever character was registered through SetController, and
 * keeps the hearing flag in step with the two objects that display it.
 */
#include "player/EmoteSystem.h"

#include "player/EmoteController.h"

namespace hollow {

HOLLOW_TYPE(EmoteSystem) {
  t.Field("controller", &EmoteSystem::controller)
      .Field("obj", &EmoteSystem::obj)
      .Field("obj2", &EmoteSystem::obj2)
      .Field("PV", &EmoteSystem::PV)
      .Field("canHear", &EmoteSystem::canHear)
      .Operation("PlayEmote", &EmoteSystem::PlayEmote)
      .Operation("changeHear", &EmoteSystem::changeHear)
      .Operation("SetController", &EmoteSystem::SetController);
}

void EmoteSystem::Awake() {
  instance = this;
}

void EmoteSystem::PlayEmote(int32_t ıd) {
  if (EmoteController* c = controller.get()) c->PlayEmote(ıd);
}

void EmoteSystem::changeHear() {
  // The old value is kept because canHear flips first: starting from true, obj is hidden and obj2
  // is shown.
  const bool wasAudible = canHear;
  canHear = !canHear;
  if (Object* on = obj.get()) on->SetActive(!wasAudible);
  if (Object* off = obj2.get()) off->SetActive(wasAudible);
}

void EmoteSystem::SetController(Ref<EmoteController> _controller) {
  controller = std::move(_controller);
}

}  // namespace hollow

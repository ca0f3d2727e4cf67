/*
 * Turns the tag each frame along the line from camera to tag; without a camera it stays as is.
 */
#include "player/FloatingText.h"

namespace hollow {

HOLLOW_TYPE(FloatingText) {
  t.Field("maincam", &FloatingText::maincam).Field("texts", &FloatingText::texts);
}

void FloatingText::Update() {
  Transform* cam = maincam.get();
  if (!cam) return;
  transform()->setRotation(math::LookRotation(transform()->position() - cam->position()));
}

}  // namespace hollow

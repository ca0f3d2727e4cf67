/*
 * On the frame Space goes down, this passes its own position to OnHeardSound, whose chase and
 * range checks still apply.
 */
#include "monster/Test.h"

#include "platform/engine/World.h"

#include "monster/StupidAI.h"
#include "platform/engine/Input.h"

namespace hollow {

HOLLOW_TYPE(Test) {
  t.Field("stupidAI", &Test::stupidAI);
}

void Test::Update() {
  if (!world()->input().GetKeyDown(KeyCode::Space)) return;
  if (StupidAI* ai = stupidAI.get()) ai->OnHeardSound(transform()->position());
}

}  // namespace hollow

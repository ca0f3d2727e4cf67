/*
 * Turns a hit on a cube into a result for its puzzle: a lit cube leaves the puzzle's
 * SelectedCubes, any other cancels the game. SETCUBE has to run first, since hits on an unbound
 * cube are ignored. Every colour change goes through Show, which also triggers the cube's
 * animation.
 */
#include "interaction/PuzzleMemorycubes.h"

#include <algorithm>

#include "interaction/PuzzleMemory.h"
#include "platform/engine/Log.h"

namespace hollow {

HOLLOW_TYPE(PuzzleMemorycubes) {
  t.Field("Renderer", &PuzzleMemorycubes::Renderer)
      .Field("Standard", &PuzzleMemorycubes::Standard)
      .Field("RedMat", &PuzzleMemorycubes::RedMat)
      .Field("GreenMat", &PuzzleMemorycubes::GreenMat)
      .Field("Selected", &PuzzleMemorycubes::Selected)
      .Operation("Interact", &PuzzleMemorycubes::Interact)
      .Operation("Highlight", &PuzzleMemorycubes::Highlight)
      .Operation("Clear", &PuzzleMemorycubes::Clear)
      .Operation("Red", &PuzzleMemorycubes::Red)
      .Operation("Green", &PuzzleMemorycubes::Green);
}

void PuzzleMemorycubes::SETCUBE(PuzzleMemory* _puzzle) {
  puzzle = _puzzle;
  setUseHand(true);
  anim = GetComponent<Animator>();
}

void PuzzleMemorycubes::Interact(int32_t ıd) {
  (void)ıd;
  PuzzleMemory* owner = puzzle.get();
  if (!owner) {
    log().Warning(describe() + ": no puzzle has bound this cube; the hit is ignored");
    return;
  }
  const auto& lit = owner->SelectedCubes;
  if (std::any_of(lit.begin(), lit.end(), [this](const auto& c) { return c.get() == this; }))
    Highlight();
  else
    owner->CancelGame();
}

void PuzzleMemorycubes::Highlight() {
  if (PuzzleMemory* owner = puzzle.get()) {
    auto& lit = owner->SelectedCubes;
    // Removing the last lit cube is what ends the puzzle's wait and completes the round.
    lit.erase(
        std::remove_if(lit.begin(), lit.end(), [this](const auto& c) { return c.get() == this; }),
        lit.end());
  }
  Show(GreenMat);
  // Without this, a second hit would no longer find the cube in the list and would fail the game.
  setCanInteract(false);
}

void PuzzleMemorycubes::Clear() {
  Show(Standard);
}

void PuzzleMemorycubes::Red() {
  Show(RedMat);
}

void PuzzleMemorycubes::Green() {
  Show(GreenMat);
}

void PuzzleMemorycubes::Show(const Color& look) {
  // Renderer and animator are each optional; a missing one skips only its own effect.
  if (MeshRenderer* r = Renderer.get()) r->color = look;
  if (Animator* a = anim.get()) a->SetTrigger("Hit");
}

}  // namespace hollow

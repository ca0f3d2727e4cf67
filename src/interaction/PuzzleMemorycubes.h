#pragma once
// One cube of the memory puzzle. It is used with a free hand, on the hitting
// player's client only (it has no network identity): a lit cube counts as hit, any
// other fails the game. The puzzle drives whether it can be hit (not before the
// first game).

#include <cstdint>
#include <string>

#include "interaction/contract/IInteractable.h"
#include "interaction/contract/InteractBase.h"
#include "platform/engine/Color.h"
#include "platform/render/MeshRenderer.h"

namespace hollow {

class PuzzleMemory;

class PuzzleMemorycubes : public InteractBase, public InteractProperties {
  HOLLOW_COMPONENT(PuzzleMemorycubes, InteractBase)

 private:
  Ref<PuzzleMemory> puzzle;

 public:
  Ref<MeshRenderer> Renderer;  ///< shows the cube's look
  Color Standard = Color::White();
  Color RedMat = Color::Red();
  Color GreenMat = Color::Green();
  bool Selected = false;

  /// Remembers the puzzle, is used with a free hand from now on and takes the
  /// cube's own animation controller.
  void SETCUBE(PuzzleMemory* _puzzle);
  /// Hit: counts when the cube is lit this round, fails the game otherwise.
  void Interact(int32_t ıd) override;
  /// Counted as hit: out of the round's cubes, green, not usable again this round.
  void Highlight();
  void Clear();
  void Red();
  void Green();

  /// The puzzle that bound this cube; nullptr before.
  PuzzleMemory* boundPuzzle() const { return puzzle.get(); }

 private:
  void Show(const Color& look);
};

}  // namespace hollow

#pragma once
// One cube of the memory puzzle. It is used with a free hand, on the hitting
// player's client only (it has no network identity): a lit cube counts as hit, any
// other fails the game. It offers the interaction contract's properties; the puzzle
// drives whether it can be hit.

#include <cstdint>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"
#include "platform/engine/SceneEvent.h"
#include "platform/render/MeshRenderer.h"

namespace hollow {

class PuzzleMemory;

class PuzzleMemorycubes : public Behaviour {
  HOLLOW_COMPONENT(PuzzleMemorycubes, Behaviour)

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
  void Interact(int32_t ıd);
  /// Counted as hit: out of the round's cubes, green, not usable again this round.
  void Highlight();
  void Clear();
  void Red();
  void Green();

  // The interaction contract's properties.
  bool UseHand() const { return useHand_; }
  void SetUseHand(bool v) { useHand_ = v; }
  bool CanInteract() const { return canInteract_; }
  void SetCanInteract(bool v) { canInteract_ = v; }
  bool DestroyWhenInteract() const { return destroyWhenInteract_; }
  void SetDestroyWhenInteract(bool v) { destroyWhenInteract_ = v; }
  bool InteractWhenEnter() const { return interactWhenEnter_; }
  void SetInteractWhenEnter(bool v) { interactWhenEnter_ = v; }
  bool Hold() const { return hold_; }
  void SetHold(bool v) { hold_ = v; }
  SceneEvent& OnInteractEvent() { return onInteractEvent_; }
  SceneEvent& OnPointerEnter() { return onPointerEnter_; }
  SceneEvent& OnPointerExit() { return onPointerExit_; }
  ObjectRef NeededObject() const { return neededObject_; }
  void SetNeededObject(ObjectRef v) { neededObject_ = std::move(v); }
  const std::string& ClassName() const { return className_; }
  void SetClassName(std::string v) { className_ = std::move(v); }
  const std::string& PointerClassName() const { return pointerClassName_; }
  void SetPointerClassName(std::string v) { pointerClassName_ = std::move(v); }
  const std::string& TipText() const { return tipText_; }
  void SetTipText(std::string v) { tipText_ = std::move(v); }

  /// The puzzle that bound this cube; nullptr before.
  PuzzleMemory* boundPuzzle() const { return puzzle.get(); }

 private:
  void Show(const Color& look);

  bool useHand_ = false;
  bool canInteract_ = false;  // false until the first game
  SceneEvent onInteractEvent_;
  ObjectRef neededObject_;
  std::string className_;
  std::string tipText_;
  bool hold_ = false;
  bool destroyWhenInteract_ = false;
  bool interactWhenEnter_ = false;
  SceneEvent onPointerEnter_;
  SceneEvent onPointerExit_;
  std::string pointerClassName_;
  Ref<Animator> anim;
};

}  // namespace hollow

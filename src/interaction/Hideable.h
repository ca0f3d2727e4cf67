#pragma once
// A hiding place (a bed, a wardrobe): one player at a time hides in it from the
// monster. A use ("Interact", replayed on every client) moves the character in,
// puts its controller into the hiding state and tells the monster where the exit
// is; the get-out button sends the same call again and the character is put back at
// the exit point. The match director frees every hiding place when a new day starts; a
// place whose hider's character goes away frees itself.

#include <cstdint>

#include "interaction/contract/IInteractable.h"
#include "interaction/contract/InteractBase.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/World.h"
#include "platform/net/NetView.h"
#include "platform/ui/Button.h"

namespace hollow {

class Hideable : public InteractBase, public InteractProperties {
  HOLLOW_COMPONENT(Hideable, InteractBase)

 public:
  Ref<Transform> hidePosition;  ///< placement given to the hiding character
  Ref<Transform> outPosition;   ///< placement given to the leaving character; told to the monster

 private:
  bool isHiding = false;  // as this client last saw it
  int32_t occupant_ = 0;  // view id of the character inside, while isHiding

 public:
  int32_t State = 1;    ///< 1 a plain hiding place, 2 a bed ("Sleep" pose)
  SceneEvent OnHideIn;  ///< on the hiding player's own client when they hide
  SceneEvent OnHideOut;
  Ref<net::NetView> PV;  ///< the get-out button sends through it
  Ref<Button> button;    ///< the get-out button
  ObjectRef hide;        ///< off while the hiding player holds an item

  /// Remote-call target "Interact": the character with view id `id` hides, or leaves
  /// when it is the one hiding here. A use by anyone else while somebody hides (two
  /// players pressing at once, before either saw the other) is logged and refused:
  /// taken as leaving, it would turn the hider's own way out into hiding again.
  void Interact(int32_t id) override;
  /// Frees an occupied hiding place without moving anybody; a free one stays as it is.
  void ClearHiding();
  /// Usable exactly while nobody hides here.
  void ChangeInteract();
  /// Somebody hides here, as this client last saw it.
  bool hiding() const { return isHiding; }
  /// The view id of the character hiding here; 0 while nobody does.
  int32_t occupant() const { return isHiding ? occupant_ : 0; }
  /// The hiding place in which the character with view id `id` hides; nullptr when none.
  static Hideable* Hiding(World& world, int32_t id);
  /// The hider's way out by key: sends the call the get-out button sends.
  void GetOut();

 protected:
  void Awake() override;
  void Update() override;

 private:
  void ForgetHide();
};

}  // namespace hollow

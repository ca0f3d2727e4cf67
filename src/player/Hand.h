#pragma once
// The hand of a player character: what its player carries, shown in the first-person
// view (the item's mesh and colour on a display object). Only the local player's
// hand is filled; taking, dropping and using up go through the item's own contract,
// which tells every client.

#include <cstdint>
#include <string>

#include "interaction/contract/ITakeable.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/SceneEvent.h"
#include "platform/net/NetView.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"

namespace hollow {

class Hand : public Behaviour {
  HOLLOW_COMPONENT(Hand, Behaviour)

 public:
  Ref<Animator> anim;    ///< not read
  ObjectRef OnHandItem;  ///< the carried item; empty when the hand is empty
  ObjectRef localObj;    ///< the display of the item in the hand
  Ref<MeshRenderer> meshRenderer;
  Ref<MeshRenderer> meshfilter;  ///< holds the displayed mesh
  SceneEvent OnTake;
  SceneEvent OnDrop;
  Ref<net::NetView> PV;    ///< the character's
  Ref<Button> dropbutton;  ///< found by the character controller
  Ref<AudioSource> src;    ///< plays the pick-up sound

  /// The carried item's contract; nullptr when the hand is empty.
  ITakeable* Handitem() const;
  /// True exactly while an item is carried.
  bool holding() const { return Handitem() != nullptr; }

  /// The local player takes `item` (its object and contract); a carried item is dropped first.
  void Take(Object* item, ITakeable* takeable);
  /// The local player drops the carried item. Logged and skipped with empty hands.
  void Drop();
  /// The carried item is used up on every client; OnDrop does not run.
  void DestroyItem();
  /// Releases the carried item on every client without the hand's own steps.
  void DropRPC();
  /// Lets go of `item` here only, when the room gave it to another player.
  void LetGo(const Object* item);
  /// View id of the carried item's NetView; 0 with empty hands.
  int32_t GetID();
  /// Plays `clip` once on `src`.
  void PlaySound(std::string clip);

 protected:
  void Awake() override;
};

}  // namespace hollow

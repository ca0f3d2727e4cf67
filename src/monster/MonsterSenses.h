#pragma once
// What the world tells the monster, through one per-World hook: a sound it may hear
// (an item landing after a drop, reported on the host only) and a player slipping
// into a hiding place (reported on every client, before the player is moved in).
// The monster's brain sets the listeners while it exists and clears them when it
// goes; with no listener set the reports do nothing. Doors need no hook: the brain
// reads `open` of the door's Interactable and calls its CallInteract.

#include <functional>

#include "platform/engine/Math.h"

namespace hollow {

class World;
class PlayerController;

class MonsterSenses {
 public:
  /// A sound at a world position.
  std::function<void(Vec3 position)> onHeardSound;
  /// A player hid; `exit` is the hiding place's exit point in world space.
  std::function<void(PlayerController& controller, Vec3 exit)> onPlayerHide;

  /// The hook of `world`.
  static MonsterSenses& Of(World& world);
  /// True when a monster listens on `world`.
  static bool Listening(World& world);

  /// Tells the monster of `world` about a sound, if one listens.
  static void HeardSound(World& world, Vec3 position);
  /// Tells the monster of `world` that a player hid, if one listens.
  static void PlayerHid(World& world, PlayerController& controller, Vec3 exit);
};

}  // namespace hollow

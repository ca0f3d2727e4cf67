/*
 * Passes world events to the listeners kept in each World's own state, so monsters in separate
 * Worlds do not hear each other's reports.
 */
#include "monster/MonsterSenses.h"

#include "platform/engine/World.h"

namespace hollow {

MonsterSenses& MonsterSenses::Of(World& world) {
  return world.state<MonsterSenses>();
}

bool MonsterSenses::Listening(World& world) {
  const MonsterSenses& senses = Of(world);
  // Either listener is enough; a true result does not promise that both are set.
  return senses.onHeardSound || senses.onPlayerHide;
}

void MonsterSenses::HeardSound(World& world, Vec3 position) {
  // Copied: the listener may clear the hook while it runs.
  if (auto listener = Of(world).onHeardSound) listener(position);
}

void MonsterSenses::PlayerHid(World& world, PlayerController& controller, Vec3 exit) {
  if (auto listener = Of(world).onPlayerHide) listener(controller, exit);
}

}  // namespace hollow

/*
 * Records cut chains, cut planks and the generator, and ends the match when a call to OpenDoor
 * finds all three complete. Cutting never opens the door by itself.
 */
#include "interaction/MainDoor.h"

#include "platform/engine/Log.h"

#include "session/PlayerManager.h"

namespace hollow {

HOLLOW_TYPE(MainDoor) {
  t.Field("chainCount", &MainDoor::chainCount)
      .Field("woodCount", &MainDoor::woodCount)
      .Field("currentChain", &MainDoor::currentChain)
      .Field("currentWood", &MainDoor::currentWood)
      .Field("generator", &MainDoor::generator)
      .Field("isOpening", &MainDoor::isOpening)
      .Operation("CutChain", &MainDoor::CutChain)
      .Operation("CutWood", &MainDoor::CutWood)
      .Operation("SetGenerator", &MainDoor::SetGenerator)
      .Operation("OpenDoor", &MainDoor::OpenDoor);
}

void MainDoor::CutChain() {
  ++currentChain;
}

void MainDoor::CutWood() {
  ++currentWood;
}

void MainDoor::SetGenerator() {
  generator = true;
}

bool MainDoor::CheckDoor() const {
  // Extra cuts do no harm, since the counts may pass their targets: with 3 chains and 2 planks, 4
  // and 2 still pass.
  return currentChain >= chainCount && currentWood >= woodCount && generator;
}

void MainDoor::OpenDoor() {
  if (isOpening || !CheckDoor()) return;
  // Set before the manager is looked up, so a repeated call stops at the guard either way.
  isOpening = true;
  PlayerManager* manager = PlayerManager::instance;
  if (!manager) {
    log().Warning(describe() + ": no match director; the door opens but nothing is won");
    return;
  }
  manager->FinishGame(0);
}

}  // namespace hollow

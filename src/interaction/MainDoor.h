#pragma once
// The main-door escape: the door opens only when its chains and planks are cut and
// the generator runs; opening it wins the match. The scene wires cutting, the
// generator and opening into usable objects, whose uses replay on every client, so
// the counters advance alike everywhere.

#include <cstdint>

#include "platform/engine/Behaviour.h"

namespace hollow {

class MainDoor : public Behaviour {
  HOLLOW_COMPONENT(MainDoor, Behaviour)

 public:
  // Public so the scene can set the counts and scripts can read the progress.
  int32_t chainCount = 3;
  int32_t woodCount = 2;
  int32_t currentChain = 0;
  int32_t currentWood = 0;
  bool generator = false;
  bool isOpening = false;

 public:
  void CutChain();
  void CutWood();
  void SetGenerator();
  /// Every chain and plank cut and the generator running.
  bool CheckDoor() const;
  /// Wins the match (finish state 0) once, when CheckDoor holds; nothing otherwise.
  void OpenDoor();

  int32_t chainsCut() const { return currentChain; }
  int32_t planksCut() const { return currentWood; }
  bool opening() const { return isOpening; }
};

}  // namespace hollow

#pragma once
// A breakable mirror: its shards fall under physics for 2 seconds, then stay where
// they lie.

#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/physics/Rigidbody.h"

namespace hollow {

class Mirror : public Behaviour {
  HOLLOW_COMPONENT(Mirror, Behaviour)

 public:
  std::vector<Ref<Rigidbody>> allParts;  ///< the shards

 private:
  bool isBroke = false;

 public:
  /// Breaks the mirror once; later calls do nothing.
  void Broke();
  Routine StartBroke();
  void SetKinematic(bool _active);
  void RemoveAllRigidbodies();

  bool broken() const { return isBroke; }
};

}  // namespace hollow

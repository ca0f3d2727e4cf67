#pragma once
// Shows the memory the game has allocated, in mebibytes, once per interval.

#include "platform/engine/Behaviour.h"
#include "platform/ui/Text.h"

namespace hollow {

class RamDisplay : public Behaviour {
  HOLLOW_COMPONENT(RamDisplay, Behaviour)

 public:
  float updateInterval = 1;  ///< seconds between updates
  float lastUpdateTime = 0;  ///< seconds: time of the last update
  Ref<Text> textMesh;

  /// Bytes allocated on the heap now.
  static double AllocatedBytes();

 protected:
  void Update() override;
};

}  // namespace hollow

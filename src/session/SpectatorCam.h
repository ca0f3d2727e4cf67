#pragma once
// A camera a spectator can watch, with the parts of the watched body that a
// first-person camera inside it must not draw.

#include <vector>

#include "platform/engine/Handle.h"
#include "platform/render/Camera.h"

namespace hollow {

struct SpectatorCam {
  Ref<Camera> cam;
  /// Empty when the body named none; layer switching then changes nothing.
  std::vector<ObjectRef> layerExaptions;
};

}  // namespace hollow

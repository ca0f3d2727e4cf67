#pragma once
// Reads scene and template files (JSON) into SceneData, checking everything.
//
// {"objects": [{"name": "Door", "id": "door1", "tag": "Interact", "layer": 0, "active": true,
//   "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//   "components": [{"type": "Door", "fields": {
//       "speed": 2, "frame": {"ref": "frame1"}, "points": [{"ref": "p1"}, {"ref": "p2"}],
//       "onOpen": [{"target": "lamp", "component": "Lamp", "operation": "TurnOn", "argument":
//       true}]}}],
//   "children": [...]}]}
//
// Rotations are Euler degrees [x, y, z] or a quaternion [x, y, z, w]. References name
// an object's "id" in the same file; a component reference takes the first component
// of the field's type on that object, or of the type it names:
// {"ref": "p", "component": "TransformView"}.

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/SceneData.h"

namespace hollow {

class SceneParser {
 public:
  /// Parses `text`; on failure returns nothing and sets `error` to one line naming
  /// `file` and the place inside it.
  static std::optional<SceneData> Parse(std::string_view text, const std::string& file,
                                        std::string& error);
  /// Reads and parses a file; `label` is how messages name it.
  static std::optional<SceneData> ParseFile(const std::string& path, const std::string& label,
                                            std::string& error);
};

}  // namespace hollow

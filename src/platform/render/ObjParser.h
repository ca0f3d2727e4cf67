#pragma once
// Reads Wavefront OBJ meshes: positions, texture coordinates, normals and polygon
// faces (split into fans). Coordinates are taken as the game's axes; faces wind
// counter-clockwise seen from outside. Materials, groups and smoothing are ignored.

#include <optional>
#include <string>
#include <string_view>

#include "platform/render/Mesh.h"

namespace hollow {

class ObjParser {
 public:
  /// Parses OBJ text; `label` names it in messages. nullopt with `error` set to
  /// "label:line: reason" for a malformed line, an index out of range or no faces.
  static std::optional<Mesh> Parse(std::string_view text, const std::string& label,
                                   std::string* error);
  /// Reads and parses a file; a file that cannot be read is an error naming it.
  static std::optional<Mesh> ParseFile(const std::string& path, const std::string& label,
                                       std::string* error);
};

}  // namespace hollow

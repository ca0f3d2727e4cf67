#pragma once
// Draws a mesh at its object's placement with a simple material: a colour, an
// optional texture and an emission. Static renderers are merged with the other
// static geometry of the scene into a few large draws.

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"

namespace hollow {

class MeshRenderer : public Behaviour {
  HOLLOW_COMPONENT(MeshRenderer, Behaviour)

 public:
  /// A built-in shape ("box", "plane", "sphere", "capsule", "cylinder", "cone") or an
  /// OBJ file under content/meshes ("chair.obj").
  std::string mesh = "box";
  Color color = Color::White();  // alpha below 1 blends
  /// A PNG under content/textures ("wall.png"); empty: the colour alone.
  std::string texture;
  Color emission = Color::Black();  // added light, independent of the lamps
  /// Never moves or changes: drawn with the scene's other static geometry.
  bool isStatic = false;
  bool castShadows = true;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace hollow

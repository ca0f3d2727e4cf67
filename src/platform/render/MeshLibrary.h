#pragma once
// The meshes the renderer has on the graphics card, by the name a MeshRenderer gives:
// built-in shapes and OBJ files under content/meshes. Each is read and uploaded once;
// one that cannot be read is logged once and then drawn as nothing.

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>

#include "platform/render/Mesh.h"

namespace hollow {

class World;
class Component;

/// Vertex attribute slots shared by the renderer's programs.
enum MeshAttribute : GLuint {
  kAttribPosition = 0,
  kAttribNormal = 1,
  kAttribUv = 2,
  kAttribColor = 3,     // per vertex in static batches, per instance otherwise
  kAttribEmission = 4,  // likewise
  kAttribModel = 5,     // four slots, 5..8: the model matrix of an instance
};

struct GpuMesh {
  Mesh mesh;  // kept for static batches
  GLuint vao = 0;
  GLuint vbo = 0;
  GLuint ebo = 0;
  GLsizei indexCount = 0;
};

class MeshLibrary {
 public:
  explicit MeshLibrary(World& world) : world_(world) {}
  ~MeshLibrary();
  MeshLibrary(const MeshLibrary&) = delete;
  MeshLibrary& operator=(const MeshLibrary&) = delete;

  /// The mesh of `name`, or nullptr when it cannot be had (`user` is named in the message).
  /// Valid while the library lives.
  const GpuMesh* Get(const std::string& name, const Component& user);

 private:
  World& world_;
  std::map<std::string, std::unique_ptr<GpuMesh>, std::less<>> meshes_;  // nullptr: failed
};

/// True for a plain relative path inside its folder: not empty, not absolute, no "..".
bool IsContentName(const std::string& name);

}  // namespace hollow

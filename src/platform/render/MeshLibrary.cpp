/*
 * Turns a mesh name into vertex and index buffers on the graphics card and keeps the result, so
 * later requests are a map lookup. Get tries the map first, then the built-in shapes, then a file
 * under the content folder, and uploads what it finds. A failure is stored as a null entry beside
 * the good ones. The destructor frees the GL objects, so the library must die while its GL context
 * is current.
 */
#include "platform/render/MeshLibrary.h"

#include <filesystem>

#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/render/ObjParser.h"

namespace hollow {

bool IsContentName(const std::string& name) {
  // A backslash is refused anywhere in the name, so only forward slashes separate folders.
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
  for (const auto& part : std::filesystem::path(name))
    if (part == "..") return false;
  return true;
}

MeshLibrary::~MeshLibrary() {
  for (auto& [name, m] : meshes_) {
    if (!m) continue;
    glDeleteVertexArrays(1, &m->vao);
    glDeleteBuffers(1, &m->vbo);
    glDeleteBuffers(1, &m->ebo);
  }
}

const GpuMesh* MeshLibrary::Get(const std::string& name, const Component& user) {
  // A stored null is returned here too, so a failed name is neither read nor logged again.
  if (auto it = meshes_.find(name); it != meshes_.end()) return it->second.get();

  std::optional<Mesh> mesh = Mesh::Builtin(name);
  if (!mesh) {
    std::string label = "content/meshes/" + name;
    std::string error;
    if (!IsContentName(name)) {
      error = "mesh \"" + name + "\" is neither a built-in shape nor a file under content/meshes";
    } else {
      mesh = ObjParser::ParseFile(world_.scenes().ContentPath("meshes/" + name), label, &error);
    }
    if (!mesh) {
      world_.log().Error(user.describe() + ": " + error);
      meshes_.emplace(name, nullptr);
      return nullptr;
    }
  }

  // The mesh moves into the entry first; the index count and both uploads then read it from there.
  auto gpu = std::make_unique<GpuMesh>();
  gpu->mesh = std::move(*mesh);
  gpu->indexCount = static_cast<GLsizei>(gpu->mesh.indices.size());
  glGenVertexArrays(1, &gpu->vao);
  glGenBuffers(1, &gpu->vbo);
  glGenBuffers(1, &gpu->ebo);
  glBindVertexArray(gpu->vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu->vbo);
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(gpu->mesh.vertices.size() * sizeof(MeshVertex)),
               gpu->mesh.vertices.data(), GL_STATIC_DRAW);
  // The vertex array records this binding, so it must be bound now and released before another
  // index buffer is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(gpu->mesh.indices.size() * sizeof(uint32_t)),
               gpu->mesh.indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(kAttribPosition);
  glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(kAttribNormal);
  glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(kAttribUv);
  glVertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  // The per-instance slots are pointed at the instance buffer before each draw.
  for (GLuint slot = kAttribColor; slot < kAttribModel + 4; ++slot) {
    glEnableVertexAttribArray(slot);
    // Divisor 1 advances these six slots (3 to 8) once per instance instead of once per vertex.
    glVertexAttribDivisor(slot, 1);
  }
  glBindVertexArray(0);
  return meshes_.emplace(name, std::move(gpu)).first->second.get();
}

}  // namespace hollow

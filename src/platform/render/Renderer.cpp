/*
 * Draws a World frame by frame and keeps the finished picture for capture. LateFrame first applies
 * screen and quality changes, then gathers meshes and lamps into flat lists, draws one shadow map,
 * draws the cameras in depth order into the scene target, resolves that into the final target and
 * lays the overlays on top. The gathered lists and GL objects live in Impl and are shared by these
 * steps, so their order matters: groups index the instance list and the shadow lamp indexes the
 * lamp list. GL calls need the window's context to be current.
 */
#include "platform/render/Renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/Camera.h"
#include "platform/render/FontSet.h"
#include "platform/render/FrameTargets.h"
#include "platform/render/Light.h"
#include "platform/render/Lightmaps.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/Shaders.h"
#include "platform/render/ShadowMap.h"
#include "platform/render/TextureLibrary.h"
#include "platform/render/UIPainter.h"
#include "platform/render/Window.h"
#include "platform/ui/UISystem.h"

namespace hollow {
namespace {

glm::vec4 Vec4Of(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}
Vec3 RgbOf(const Color& c) {
  return {c.r, c.g, c.b};
}

// The game looks along +Z, OpenGL's eye space along -Z.
glm::mat4 ViewFrom(Vec3 position, Quat rotation) {
  // The inverse of the camera's placement brings world points into its space; the scale by -1 in Z
  // then turns +Z forward into -Z. That scale is a mirror, so it also reverses the winding of
  // triangles as seen on screen, which the front-face settings below allow for.
  glm::mat4 world = glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation);
  return glm::scale(glm::mat4(1), Vec3(1, 1, -1)) * glm::inverse(world);
}

// A camera's view as drawn on a `w` x `h` target.
UIPainter::View ViewOf(const Camera& camera, int w, int h) {
  UIPainter::View v;
  // The clamps keep the projection finite: near stays above 0, far stays beyond near, and the
  // angle stays short of 180 degrees, where the tangent would blow up. The height must not be 0.
  v.nearPlane = std::max(camera.nearClipPlane, 0.001f);
  v.farPlane = std::max(camera.farClipPlane, v.nearPlane + 0.01f);
  float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f) * math::kDeg2Rad;
  v.tanHalfFov = std::tan(fov * 0.5f);
  glm::mat4 projection =
      glm::perspective(fov, static_cast<float>(w) / static_cast<float>(h), v.nearPlane, v.farPlane);
  v.viewProjection =
      projection * ViewFrom(camera.transform()->position(), camera.transform()->rotation());
  v.cullingMask = camera.cullingMask;
  return v;
}

// One element of the streamed instance buffer, whose layout PointInstanceAttributes describes to
// GL.
struct Instance {
  glm::mat4 model;
  glm::vec4 color;
  glm::vec4 emission;
};

// Positions and normals are already in world space here, and colour and emission sit in each
// vertex, so renderers with different materials can share one draw.
struct StaticVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  glm::vec4 color;
  glm::vec4 emission;
};

// What must match for instances to share a draw. The defaulted comparison goes by the fields in
// order, so sorting brings equal meshes together first, then equal textures, layers and so on. The
// mesh pointer is held as an integer to give it a plain numeric order.
struct DrawKey {
  uintptr_t mesh;
  GLuint texture;
  int layer;
  bool mirrored;
  bool castShadows;
  auto operator<=>(const DrawKey&) const = default;
};

// A run of `count` entries in the instance list, starting at `first`, all with the same key.
struct InstanceGroup {
  DrawKey key;
  const GpuMesh* mesh;
  size_t first;
  GLsizei count;
};

// Holds plain GL names with no destructor, so copies share the same objects; ReleaseStatics is
// what deletes them.
struct StaticBatch {
  int layer = 0;
  GLuint texture = 0;
  bool castShadows = true;
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
};

struct Lamp {
  LightType type;
  Vec3 position;
  Vec3 direction;
  Vec3 color;  // times intensity
  float range;
  float cosOuter;
  float cosInner;
  float spotAngle;
  bool shadows;
  Quat rotation;
};

// Lives only within one Collect call, which hands the list to BuildStatics when the batches must
// be rebuilt.
struct PendingStatic {
  const MeshRenderer* renderer;
  const GpuMesh* mesh;
  GLuint texture;
  glm::mat4 model;
};

// A running FNV-1a hash over bytes, used to notice changes in the static geometry. The result
// depends on the order of the Add calls.
class Hasher {
 public:
  template <class T>
  void Add(const T& value) {
    // Hashes the raw bytes, so T must have no padding: padding bytes may differ between equal
    // values and would force needless rebuilds. Instance qualifies, being 24 floats in a row.
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char b : bytes) h_ = (h_ ^ b) * 1099511628211ull;
  }
  void Add(const std::string& s) {
    for (char c : s) h_ = (h_ ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    Add(s.size());
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

// Points the instance slots of the bound vertex array at a group's first entry, which stands in
// for a base-instance argument to the draw call. The right vertex array must be bound before. An
// Instance is 96 bytes, so for first = 10 the matrix starts at byte 960, the colour at 1024 and
// the emission at 1040.
void PointInstanceAttributes(GLuint buffer, size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  const size_t base = first * sizeof(Instance);
  auto at = [base](size_t offset) { return reinterpret_cast<void*>(base + offset); };
  glVertexAttribPointer(kAttribColor, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
  glVertexAttribPointer(kAttribEmission, 4, GL_FLOAT, GL_FALSE, stride,
                        at(offsetof(Instance, emission)));
  // An attribute slot holds at most four floats, so the matrix takes four slots, one per column.
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(kAttribModel + c, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(Instance, model) + c * sizeof(glm::vec4)));
}

// Static batches carry no per-instance matrix: the slots read as the identity.
void IdentityModelAttribute() {
  // These constant values belong to the context, not to a vertex array, and are read wherever a
  // slot's array is disabled. BuildStatics never enables slots 5..8, so its vertices, already in
  // world space, pass through unmoved.
  glVertexAttrib4f(kAttribModel + 0, 1, 0, 0, 0);
  glVertexAttrib4f(kAttribModel + 1, 0, 1, 0, 0);
  glVertexAttrib4f(kAttribModel + 2, 0, 0, 1, 0);
  glVertexAttrib4f(kAttribModel + 3, 0, 0, 0, 1);
}

}  // namespace

// The GL objects and lists that last between frames. For a frame with cameras, Collect and
// CollectLamps refill the lists, DrawShadows picks a lamp from them, and DrawCamera reads all of
// it.
struct Renderer::Impl {
  explicit Impl(World& world) : meshes(world), textures(world) {}
  ~Impl() {
    // Deleting GL objects needs the context current; ~Renderer makes it so before it resets this
    // struct.
    ReleaseStatics();
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
  }
  void ReleaseStatics() {
    for (auto& b : statics) {
      glDeleteVertexArrays(1, &b.vao);
      glDeleteBuffers(1, &b.vbo);
      glDeleteBuffers(1, &b.ebo);
    }
    statics.clear();
  }

  MeshLibrary meshes;
  TextureLibrary textures;
  FrameTargets targets;
  ShadowMap shadow;
  std::optional<ShaderProgram> lit;
  std::optional<ShaderProgram> depth;
  GLuint instanceBuffer = 0;

  // This frame's draws.
  std::vector<Instance> instances;
  std::vector<InstanceGroup> opaque;
  std::vector<InstanceGroup> transparent;
  std::vector<StaticBatch> statics;
  // Hash of the static renderers that the current batches were built from.
  uint64_t staticHash = 0;
  std::vector<Lamp> lamps;
  int shadowLamp = -1;  // index into lamps
  glm::mat4 shadowMatrix{1};
  bool softShadows = true;
  int drawCalls = 0;

  std::vector<UIPainter::View> views;  // this frame's cameras, for the world-space canvases

  std::vector<Resolution> modes;
  int appliedVSync = -1;
  // Until the first frame is finished, CaptureFrame has nothing to read and returns an empty
  // image.
  bool frameDrawn = false;

  void Collect(World& world);
  void BuildStatics(const std::vector<PendingStatic>& pending);
  void CollectLamps(World& world);
  void DrawShadows(const Camera* mainCamera, const QualityLevel& quality);
  void DrawCamera(const Camera& camera, bool first, Vec3 ambient, Vec3 tint,
                  const RenderSettings& look);
  void DrawGroups(const std::vector<InstanceGroup>& groups, const Camera* camera, bool shadowPass);
  /// Static batches and opaque instances seen by `camera`; with none, the shadow casters.
  void DrawOpaque(const Camera* camera);
};

// Sorts the enabled renderers into three kinds: blended and solid ones become instance groups,
// rebuilt each time, while static ones go into batches that are kept until something about them
// changes.
void Renderer::Impl::Collect(World& world) {
  instances.clear();
  opaque.clear();
  transparent.clear();
  std::vector<std::pair<DrawKey, Instance>> solid, blended;
  std::vector<const GpuMesh*> solidMeshes, blendedMeshes;
  std::vector<PendingStatic> pending;
  Hasher hash;

  for (MeshRenderer* r : RenderRegistry::Of(world).renderers()) {
    const GpuMesh* mesh = meshes.Get(r->mesh, *r);
    // A mesh that could not be had, or one without triangles, is left out altogether.
    if (!mesh || mesh->indexCount == 0) continue;
    GLuint texture = textures.Get(r->texture, *r);
    glm::mat4 model = r->transform()->localToWorldMatrix();
    // An odd number of negative scale axes gives a negative determinant: scale (-1, 1, 1) gives
    // -1, while (-1, -1, 1) gives 1 and does not mirror.
    bool mirrored = glm::determinant(glm::mat3(model)) < 0;
    DrawKey key{reinterpret_cast<uintptr_t>(mesh), texture, r->object()->layer(), mirrored,
                r->castShadows};
    Instance inst{model, Vec4Of(r->color), glm::vec4(RgbOf(r->emission), 0)};
    // Blending is tested before isStatic, so a see-through static renderer is drawn as an
    // instance. Blended renderers also cast no shadow, because the shadow pass goes through
    // DrawOpaque, which leaves them out.
    if (r->color.a < 0.999f) {
      blended.emplace_back(key, inst);
      blendedMeshes.push_back(mesh);
    } else if (r->isStatic) {
      pending.push_back({r, mesh, texture, model});
      // Everything that ends up in a batch goes into the hash: placement, colour, emission, mesh,
      // texture, layer and shadow flag. Moving a static renderer therefore still works, at the
      // price of rebuilding all batches in that frame.
      hash.Add(r);
      hash.Add(key.mesh);
      hash.Add(key.texture);
      hash.Add(key.layer);
      hash.Add(key.mirrored);
      hash.Add(key.castShadows);
      hash.Add(inst);
    } else {
      solid.emplace_back(key, inst);
      solidMeshes.push_back(mesh);
    }
  }
  if (hash.value() != staticHash) {
    staticHash = hash.value();
    BuildStatics(pending);
  }

  // Opaque draws group by mesh, texture and layer; blended ones keep their order.
  std::vector<size_t> order(solid.size());
  // Sorting indices rather than the pairs avoids moving the large Instance values and keeps solid
  // and solidMeshes in step.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return solid[a].first < solid[b].first; });
  for (size_t i : order) {
    const auto& [key, inst] = solid[i];
    // After the sort equal keys are neighbours, so comparing with the last group is enough. Keys
    // A, B, A are sorted to A, A, B and give two groups, with first 0 and count 2, then first 2
    // and count 1.
    if (opaque.empty() || opaque.back().key != key)
      opaque.push_back({key, solidMeshes[i], instances.size(), 0});
    instances.push_back(inst);
    ++opaque.back().count;
  }
  for (size_t i = 0; i < blended.size(); ++i) {
    const auto& [key, inst] = blended[i];
    // Only neighbours merge here, because reordering would change what blends over what: keys A,
    // B, A stay three groups.
    if (transparent.empty() || transparent.back().key != key)
      transparent.push_back({key, blendedMeshes[i], instances.size(), 0});
    instances.push_back(inst);
    ++transparent.back().count;
  }
  // Solid and blended instances share this one buffer, and each group finds its part through
  // `first`. The upload replaces the previous contents whole, so it must come after both loops.
  if (!instanceBuffer) glGenBuffers(1, &instanceBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
               instances.empty() ? nullptr : instances.data(), GL_STREAM_DRAW);
}

// Merges the static renderers into one vertex and index buffer per layer, texture and shadow flag,
// the three things a draw cannot vary within a batch. The old batches are deleted first, so an
// empty list simply leaves none.
void Renderer::Impl::BuildStatics(const std::vector<PendingStatic>& pending) {
  ReleaseStatics();
  using Key = std::tuple<int, GLuint, bool>;
  std::map<Key, std::pair<std::vector<StaticVertex>, std::vector<uint32_t>>> groups;
  for (const auto& p : pending) {
    auto& [vertices, indices] =
        groups[{p.renderer->object()->layer(), p.texture, p.renderer->castShadows}];
    // The inverse transpose keeps normals at right angles to a stretched surface. Under scale (2,
    // 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0), and the surface direction (1, -1, 0) becomes
    // (2, -1, 0); their dot product is still 0. The length changes, hence the division further
    // down.
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(p.model)));
    bool mirrored = glm::determinant(glm::mat3(p.model)) < 0;
    // Mesh indices count from 0, so they are shifted by the vertices already in the group: after
    // one box of 24 vertices, the next mesh's index 0 becomes 24.
    auto base = static_cast<uint32_t>(vertices.size());
    glm::vec4 color = Vec4Of(p.renderer->color);
    glm::vec4 emission(RgbOf(p.renderer->emission), 0);
    for (const MeshVertex& v : p.mesh->mesh.vertices) {
      Vec3 n = normalMatrix * v.normal;
      float len = glm::length(n);
      vertices.push_back(
          {Vec3(p.model * glm::vec4(v.position, 1)), len > 0 ? n / len : n, v.uv, color, emission});
    }
    const auto& src = p.mesh->mesh.indices;
    for (size_t i = 0; i + 2 < src.size(); i += 3) {
      // A mirroring placement turns the faces inside out; winding them back keeps them in front.
      uint32_t a = src[i], b = src[i + 1], c = src[i + 2];
      if (mirrored) std::swap(b, c);
      indices.insert(indices.end(), {base + a, base + b, base + c});
    }
  }
  const auto stride = static_cast<GLsizei>(sizeof(StaticVertex));
  for (auto& [key, data] : groups) {
    StaticBatch b;
    std::tie(b.layer, b.texture, b.castShadows) = key;
    b.indexCount = static_cast<GLsizei>(data.second.size());
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ebo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.first.size() * sizeof(StaticVertex)),
                 data.first.data(), GL_STATIC_DRAW);
    // The element buffer binding is recorded in the bound vertex array, so b.vao must be bound by
    // now; drawing later needs only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.second.size() * sizeof(uint32_t)), data.second.data(),
                 GL_STATIC_DRAW);
    auto attribute = [stride](GLuint slot, GLint size, size_t offset) {
      glEnableVertexAttribArray(slot);
      glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(offset));
    };
    attribute(kAttribPosition, 3, offsetof(StaticVertex, position));
    attribute(kAttribNormal, 3, offsetof(StaticVertex, normal));
    attribute(kAttribUv, 2, offsetof(StaticVertex, uv));
    attribute(kAttribColor, 4, offsetof(StaticVertex, color));
    attribute(kAttribEmission, 4, offsetof(StaticVertex, emission));
    // Unbound so that a later element buffer binding cannot alter this batch.
    glBindVertexArray(0);
    statics.push_back(b);
  }
}

// Lists the lamps that shine now, in the order they were enabled. Lamps switched off by the active
// lightmap set or with no intensity left are dropped, so indices into the list hold only until the
// next call.
void Renderer::Impl::CollectLamps(World& world) {
  lamps.clear();
  const Lightmaps& maps = Lightmaps::Of(world);
  const double now = world.time().realtimeSinceStartup;
  for (Light* l : RenderRegistry::Of(world).lights()) {
    if (!maps.LightOn(l->name())) continue;
    float intensity = l->IntensityAt(now);
    if (intensity <= 0) continue;
    Lamp lamp;
    lamp.type = l->type;
    lamp.position = l->transform()->position();
    lamp.rotation = l->transform()->rotation();
    lamp.direction = glm::normalize(lamp.rotation * math::Forward());
    lamp.color = RgbOf(l->color) * intensity;
    lamp.range = std::max(l->range, 0.01f);
    lamp.spotAngle = std::clamp(l->spotAngle, 1.0f, 179.0f);
    // The cone angle is measured across, so half of it is the angle from the axis. At 45 degrees
    // the outer edge lies at 22.5 and the inner one at 18; the inner cosine is the larger of the
    // two.
    float half = lamp.spotAngle * 0.5f * math::kDeg2Rad;
    lamp.cosOuter = std::cos(half);
    lamp.cosInner = std::cos(half * 0.8f);
    // The shadow pass renders a single view, which cannot cover all directions around a point
    // light.
    lamp.shadows = l->shadows && l->type != LightType::Point;
    lamps.push_back(lamp);
  }
}

// Draws instance groups from the shared buffer. `camera` may be null only when shadowPass is true;
// otherwise its layer mask decides which groups are drawn.
void Renderer::Impl::DrawGroups(const std::vector<InstanceGroup>& groups, const Camera* camera,
                                bool shadowPass) {
  for (const InstanceGroup& g : groups) {
    if (shadowPass ? !g.key.castShadows : !camera->Draws(g.key.layer)) continue;
    if (!shadowPass) {
      // The view's mirror makes front faces clockwise, and a mirrored placement flips them back to
      // counter-clockwise. The shadow pass does not set this, since it runs with face culling off.
      glFrontFace(g.key.mirrored ? GL_CCW : GL_CW);
      glBindTexture(GL_TEXTURE_2D, g.key.texture);
    }
    glBindVertexArray(g.mesh->vao);
    // Must follow the vertex array binding, because the pointers are stored in that array.
    PointInstanceAttributes(instanceBuffer, g.first);
    glDrawElementsInstanced(GL_TRIANGLES, g.mesh->indexCount, GL_UNSIGNED_INT, nullptr, g.count);
    ++drawCalls;
  }
}

void Renderer::Impl::DrawOpaque(const Camera* camera) {
  // Counter-clockwise in the game's axes looks clockwise through the view's mirror.
  glFrontFace(GL_CW);
  for (const StaticBatch& b : statics) {
    // A null camera means the shadow pass: layers are ignored and the castShadows flag decides
    // instead.
    if (camera ? !camera->Draws(b.layer) : !b.castShadows) continue;
    if (camera) glBindTexture(GL_TEXTURE_2D, b.texture);
    glBindVertexArray(b.vao);
    glDrawElements(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
  }
  DrawGroups(opaque, camera, camera == nullptr);
}

void Renderer::Impl::DrawShadows(const Camera* mainCamera, const QualityLevel& quality) {
  // Reset first, so that an early return leaves no lamp marked as the shadow caster.
  shadowLamp = -1;
  if (quality.shadows == ShadowQuality::Disable || !depth) return;
  // There is one shadow map, so the first lamp in the list that asks for shadows gets it and the
  // others shine without.
  for (size_t i = 0; i < lamps.size(); ++i)
    if (lamps[i].shadows) {
      shadowLamp = static_cast<int>(i);
      break;
    }
  if (shadowLamp < 0) return;
  const Lamp& lamp = lamps[static_cast<size_t>(shadowLamp)];
  glm::mat4 projection, view;
  if (lamp.type == LightType::Directional) {
    // A box around what the main camera looks at.
    Vec3 center{0};
    if (mainCamera)
      center = mainCamera->transform()->position() + mainCamera->transform()->forward() * 10.0f;
    // The eye stands 60 m back against the light, and the depth range of 0.5 to 120 m then reaches
    // about 60 m to either side of the centre. The box is 40 m wide and high, so casters outside
    // it leave no shadow.
    view = ViewFrom(center - lamp.direction * 60.0f, lamp.rotation);
    projection = glm::ortho(-20.0f, 20.0f, -20.0f, 20.0f, 0.5f, 120.0f);
  } else {
    view = ViewFrom(lamp.position, lamp.rotation);
    projection =
        glm::perspective(lamp.spotAngle * math::kDeg2Rad, 1.0f, 0.1f, std::max(lamp.range, 0.2f));
  }
  glm::mat4 lightViewProjection = projection * view;
  // Moves the -1..1 clip range to the 0..1 range of texture coordinates and depth: -1 becomes 0
  // and 1 becomes 1. The scale is applied first, then the shift.
  glm::mat4 bias = glm::translate(glm::mat4(1), Vec3(0.5f)) * glm::scale(glm::mat4(1), Vec3(0.5f));
  shadowMatrix = bias * lightViewProjection;
  softShadows = quality.shadows == ShadowQuality::All;

  shadow.Fit(ShadowMapSize(quality.shadowResolution));
  shadow.Begin();
  depth->Use();
  glUniformMatrix4fv(depth->Uniform("uLightViewProjection"), 1, GL_FALSE,
                     glm::value_ptr(lightViewProjection));
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);  // thin walls and planes cast too
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths slightly away from the light; without this, lit surfaces would shadow
  // themselves in stripes through rounding.
  glPolygonOffset(2.0f, 4.0f);
  IdentityModelAttribute();
  DrawOpaque(nullptr);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws the scene as one camera sees it into the scene target. It expects this frame's Collect,
// CollectLamps and DrawShadows to have run.
void Renderer::Impl::DrawCamera(const Camera& camera, bool first, Vec3 ambient, Vec3 tint,
                                const RenderSettings& look) {
  const int w = targets.sceneWidth(), h = targets.sceneHeight();
  glBindFramebuffer(GL_FRAMEBUFFER, targets.scene());
  glViewport(0, 0, w, h);
  // glClear obeys the depth write mask, so writing must be on before the clears below.
  glDepthMask(GL_TRUE);
  if (first) {
    // The clear does not pass through the shader that receives uTint, so the tint is applied by
    // hand.
    Vec3 bg = RgbOf(look.backgroundColor) * tint;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);  // later cameras draw over the earlier ones
  }
  // Without a lighting program the picture stays at its cleared background.
  if (!lit) return;

  Vec3 eye = camera.transform()->position();
  glm::mat4 viewProjection = ViewOf(camera, w, h).viewProjection;

  // The lamps that matter most to this camera, when there are more than the shader takes.
  std::vector<int> chosen(lamps.size());
  for (size_t i = 0; i < chosen.size(); ++i) chosen[i] = static_cast<int>(i);
  if (chosen.size() > static_cast<size_t>(shaders::kMaxLights)) {
    // A lower score is better. Directional lights come first at -1, then lamps whose range reaches
    // the eye at 0, then the rest by the gap: a lamp 25 m away with a range of 10 scores 15. The
    // stable sort keeps the list order among equals.
    auto score = [&](int i) {
      const Lamp& l = lamps[static_cast<size_t>(i)];
      if (l.type == LightType::Directional) return -1.0f;
      return std::max(glm::distance(l.position, eye) - l.range, 0.0f);
    };
    std::stable_sort(chosen.begin(), chosen.end(),
                     [&](int a, int b) { return score(a) < score(b); });
    chosen.resize(shaders::kMaxLights);
  }
  glm::vec4 position[shaders::kMaxLights], direction[shaders::kMaxLights],
      color[shaders::kMaxLights];
  float inner[shaders::kMaxLights];
  int shadowSlot = -1;
  for (size_t s = 0; s < chosen.size(); ++s) {
    const Lamp& l = lamps[static_cast<size_t>(chosen[s])];
    position[s] = glm::vec4(l.position, static_cast<float>(l.type));
    direction[s] = glm::vec4(l.direction, l.cosOuter);
    color[s] = glm::vec4(l.color, l.range);
    inner[s] = l.cosInner;
    // shadowLamp indexes the full list, but the shader needs the place among the chosen lamps. If
    // the shadow caster was not chosen, the slot stays -1.
    if (chosen[s] == shadowLamp) shadowSlot = static_cast<int>(s);
  }
  const auto count = static_cast<GLsizei>(chosen.size());

  ShaderProgram& p = *lit;
  p.Use();
  glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(p.Uniform("uCamera"), 1, glm::value_ptr(eye));
  glUniform3fv(p.Uniform("uAmbient"), 1, glm::value_ptr(ambient));
  glUniform3fv(p.Uniform("uTint"), 1, glm::value_ptr(tint));
  glUniform3fv(p.Uniform("uFogColor"), 1, glm::value_ptr(RgbOf(look.fogColor)));
  glUniform1f(p.Uniform("uFogDensity"), look.fog ? std::max(look.fogDensity, 0.0f) : 0.0f);
  glUniform1i(p.Uniform("uLightCount"), count);
  // Array entries from `count` on were never filled, so only the filled part is sent.
  if (count > 0) {
    glUniform4fv(p.Uniform("uLightPosition"), count, glm::value_ptr(position[0]));
    glUniform4fv(p.Uniform("uLightDirection"), count, glm::value_ptr(direction[0]));
    glUniform4fv(p.Uniform("uLightColor"), count, glm::value_ptr(color[0]));
    glUniform1fv(p.Uniform("uLightInner"), count, inner);
  }
  glUniform1i(p.Uniform("uShadowLight"), shadowSlot);
  glUniformMatrix4fv(p.Uniform("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadowMatrix));
  glUniform1i(p.Uniform("uShadowSoft"), softShadows ? 1 : 0);
  glUniform1f(p.Uniform("uShadowTexel"), 1.0f / static_cast<float>(std::max(shadow.size(), 1)));
  // Unit 1 is where the constructor pointed uShadowMap. Unit 0 must be active again afterwards,
  // because the draw methods bind their textures without choosing a unit.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadow.texture());
  glActiveTexture(GL_TEXTURE0);

  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  IdentityModelAttribute();
  // Depth first, so that the lighting runs once per pixel however much the walls overlap.
  if (depth) {
    depth->Use();
    glUniformMatrix4fv(depth->Uniform("uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthFunc(GL_LESS);
    DrawOpaque(&camera);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The second pass meets the very depths the first one wrote, so equal values must pass;
    // GL_LESS would reject them. Depth writing can stay off because the values are already there.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    p.Use();
  }
  DrawOpaque(&camera);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  if (!transparent.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still hidden by solid ones in front, but do not write depth, so they
    // cannot cut out other blended surfaces drawn after them.
    glDepthMask(GL_FALSE);
    DrawGroups(transparent, &camera, false);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
}

Renderer::Renderer(World& world, Window& window)
    : world_(world), window_(window), impl_(std::make_unique<Impl>(world)) {
  window_.MakeCurrent();
  std::string error;
  impl_->lit = ShaderProgram::Build(shaders::kLitVertex, shaders::kLitFragment, &error);
  if (impl_->lit)
    impl_->depth = ShaderProgram::Build(shaders::kDepthVertex, shaders::kDepthFragment, &error);
  // A failed build does not stop the renderer: without `lit` the cameras only clear, without
  // `depth` there are no shadows, and overlays are still drawn.
  ready_ = impl_->lit && impl_->depth;
  if (!ready_) {
    world_.log().Error("renderer: " + error);
  } else {
    // Sampler units are stored in the program, so setting them once is enough, but the program
    // must be in use at that moment.
    impl_->lit->Use();
    glUniform1i(impl_->lit->Uniform("uTexture"), 0);
    glUniform1i(impl_->lit->Uniform("uShadowMap"), 1);
  }
  // Always a depth texture behind the shadow sampler, even with shadows off.
  impl_->shadow.Fit(ShadowMapSize(ShadowResolution::Low));

  impl_->modes = window_.DisplayModes();
  Screen::Of(world_).Report(window_.width(), window_.height(), window_.fullScreen(), impl_->modes);
  UISystem::Of(world_).SetScreenSize(std::max(window_.width(), 1), std::max(window_.height(), 1));

  IMGUI_CHECKVERSION();
  imgui_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;  // the cursor is the game's
  LoadFonts();
  ImGui_ImplSDL2_InitForOpenGL(window_.sdlWindow(), window_.glContext());
  ImGui_ImplOpenGL3_Init("#version 330 core");
  eventListener_ = window_.AddEventListener([this](const SDL_Event& e) {
    // ImGui works on one global current context, so it is selected before each event is handed
    // over.
    ImGui::SetCurrentContext(imgui_);
    ImGui_ImplSDL2_ProcessEvent(&e);
  });
  painter_ = std::make_unique<UIPainter>(world_, *this);
  // Registered first, so the game's own UI runs before overlays added later. It reads the views
  // that LateFrame fills earlier in the same frame.
  AddOverlay([this] {
    painter_->DrawWorld(impl_->views);
    painter_->Draw();
  });
}

void Renderer::LoadFonts() {
  fonts_.Load(*ImGui::GetIO().Fonts, [this](const std::string& path) {
    world_.log().Warning("renderer: font " + path + " cannot be read");
  });
}

Renderer::~Renderer() {
  // Removed before the context is destroyed, since the listener would otherwise pass events to it.
  window_.RemoveEventListener(eventListener_);
  window_.MakeCurrent();
  ImGui::SetCurrentContext(imgui_);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(imgui_);
  // Reset here rather than left to member destruction, so the GL objects go while the context is
  // known to be current.
  impl_.reset();
}

int Renderer::AddOverlay(Overlay draw) {
  // Ids come from a counter that only goes up, so a removed overlay's id is not handed out again;
  // removing an unknown id does nothing.
  overlays_.emplace_back(nextOverlay_, std::move(draw));
  return nextOverlay_++;
}

void Renderer::RemoveOverlay(int id) {
  std::erase_if(overlays_, [id](const auto& o) { return o.first == id; });
}

uint32_t Renderer::TextureOf(const std::string& name, const Component& user) {
  return impl_->textures.Get(name, user);
}

void Renderer::LateFrame() {
  Impl& d = *impl_;
  window_.MakeCurrent();
  d.drawCalls = 0;

  // What game code asked of the screen and the quality since the last frame.
  Screen& screen = Screen::Of(world_);
  Resolution wanted;
  bool full = false;
  // Handled before the window size is read, so the targets, the UI and the cameras of this frame
  // already use the new size.
  if (screen.TakeRequest(wanted, full)) {
    window_.SetResolution(wanted.width, wanted.height, full);
    d.modes = window_.DisplayModes();
  }
  screen.Report(window_.width(), window_.height(), window_.fullScreen(), d.modes);
  const int width = std::max(window_.width(), 1), height = std::max(window_.height(), 1);
  if (UISystem* ui = world_.system<UISystem>()) ui->SetScreenSize(width, height);
  const QualityLevel& quality = QualitySettings::Of(world_).current();
  // appliedVSync starts at -1, which the clamped counts 0..4 never equal, so the first frame
  // always sets it.
  if (quality.vSyncCount != d.appliedVSync) {
    window_.SetVSyncCount(quality.vSyncCount);
    d.appliedVSync = quality.vSyncCount;
  }
  d.textures.Apply(quality.masterTextureLimit, quality.anisotropicFiltering);
  d.targets.Fit(width, height,
                static_cast<int>(static_cast<float>(width) * quality.resolutionScale + 0.5f),
                static_cast<int>(static_cast<float>(height) * quality.resolutionScale + 0.5f),
                quality.antiAliasing);

  // The scene.
  std::vector<const Camera*> cameras;
  for (const Camera* c : RenderRegistry::Of(world_).cameras()) cameras.push_back(c);
  // Cameras with equal depth keep the order they were enabled in. The last one lands on top and
  // also steers the shadow box of a directional light.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  d.views.clear();
  // Uses the window size rather than the scene size, because the overlays are drawn on the final
  // target.
  for (const Camera* c : cameras) d.views.push_back(ViewOf(*c, width, height));
  if (cameras.empty()) {
    glBindFramebuffer(GL_FRAMEBUFFER, d.targets.scene());
    glViewport(0, 0, d.targets.sceneWidth(), d.targets.sceneHeight());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    RenderSettings defaults;
    const RenderSettings* found = Look();
    const RenderSettings& look = found ? *found : defaults;
    Vec3 ambient = RgbOf(look.ambientLight);
    Vec3 tint{1};
    // An active lightmap set replaces the ambient light and adds its tint; fog and background
    // still come from the scene's settings.
    if (const LightmapSet* set = Lightmaps::Of(world_).active()) {
      ambient = RgbOf(set->ambient);
      tint = RgbOf(set->tint);
    }
    d.Collect(world_);
    d.CollectLamps(world_);
    d.DrawShadows(cameras.back(), quality);
    for (size_t i = 0; i < cameras.size(); ++i)
      d.DrawCamera(*cameras[i], i == 0, ambient, tint, look);
  }
  // Must come before the overlays: they are drawn on the resolved picture at full window size, so
  // a lower resolution scale does not blur them.
  d.targets.Resolve();

  // Screen controls and other overlays.
  ImGui::SetCurrentContext(imgui_);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // Iterates over a copy, so an overlay may add or remove overlays while it runs. One removed
  // during the loop still draws this time, and a new one starts next frame.
  auto overlays = overlays_;
  for (auto& [id, draw] : overlays) draw();
  ImGui::Render();
  ImDrawData* ui = ImGui::GetDrawData();
  glBindFramebuffer(GL_FRAMEBUFFER, d.targets.final());
  glViewport(0, 0, width, height);
  ImGui_ImplOpenGL3_RenderDrawData(ui);
  for (int i = 0; ui && i < ui->CmdListsCount; ++i) d.drawCalls += ui->CmdLists[i]->CmdBuffer.Size;

  // A hidden window never shows its frames; screenshots read the final target.
  if (!window_.hidden()) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.targets.final());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    window_.SwapBuffers();
  } else {
    // Swapping is what hands a frame to the driver; a hidden window never swaps, and
    // every frame's streamed buffers and the UI's vertex array would stay queued.
    glFlush();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  d.frameDrawn = true;
  drawCalls_ = d.drawCalls;
  ++frames_;
}

void Renderer::OnBehaviourEnabled(Behaviour& behaviour) {
  // A newly enabled one may come before the current choice, so the search is repeated on the next
  // Look().
  if (dynamic_cast<RenderSettings*>(&behaviour)) lookStale_ = true;
}

void Renderer::OnBehaviourDisabled(Behaviour& behaviour) {
  // Disabling settings that were not chosen cannot change which active one comes first, so only
  // the chosen one matters.
  if (look_.get() == &behaviour) lookStale_ = true;
}

// Searches the World only after a relevant change and otherwise answers from look_. Returns null
// when no active settings exist, and LateFrame then uses the defaults.
const RenderSettings* Renderer::Look() {
  if (lookStale_) {
    look_ = {};
    for (RenderSettings* r : world_.FindObjectsOfType<RenderSettings>())
      if (r->isActiveAndEnabled()) {
        look_ = r;
        break;
      }
    lookStale_ = false;
  }
  return look_.get();
}

FrameImage Renderer::CaptureFrame() const {
  FrameImage image;
  const Impl& d = *impl_;
  if (!d.frameDrawn) return image;
  window_.MakeCurrent();
  image.width = d.targets.width();
  image.height = d.targets.height();
  std::vector<uint8_t> bottomUp(static_cast<size_t>(image.width) *
                                static_cast<size_t>(image.height) * 4);
  // Reads the final target, not the window, so the picture includes the overlays and exists for a
  // hidden window too.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.targets.final());
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  image.rgba.resize(bottomUp.size());
  // OpenGL returns the bottom row first, so the rows are copied in reverse. At 2 x 3 pixels a row
  // is 8 bytes, and the top row, y = 0, comes from source row 2, at byte 16.
  const size_t row = static_cast<size_t>(image.width) * 4;
  for (int y = 0; y < image.height; ++y)
    std::memcpy(image.rgba.data() + static_cast<size_t>(y) * row,
                bottomUp.data() + static_cast<size_t>(image.height - 1 - y) * row, row);
  // The window shows no transparency; neither does its picture.
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

bool Renderer::Screenshot(const std::string& path, std::string* error) const {
  return CaptureFrame().WritePng(path, error);
}

}  // namespace hollow

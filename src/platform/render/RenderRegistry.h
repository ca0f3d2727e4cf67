#pragma once
// The mesh renderers, lights and cameras of one World that are active and enabled,
// in the order they became so. Each component adds itself when enabled and leaves
// when disabled, so the renderer never walks the scene.

#include <vector>

namespace hollow {

class World;
class MeshRenderer;
class Light;
class Camera;

class RenderRegistry {
 public:
  /// The registry of `world`, made on first use; lives as long as the World.
  static RenderRegistry& Of(World& world);

  void Add(MeshRenderer* r) { renderers_.push_back(r); }
  void Remove(MeshRenderer* r);
  void Add(Light* l) { lights_.push_back(l); }
  void Remove(Light* l);
  void Add(Camera* c) { cameras_.push_back(c); }
  void Remove(Camera* c);

  /// Valid until the next component is enabled or disabled.
  const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<Camera*>& cameras() const { return cameras_; }

 private:
  std::vector<MeshRenderer*> renderers_;
  std::vector<Light*> lights_;
  std::vector<Camera*> cameras_;
};

}  // namespace hollow

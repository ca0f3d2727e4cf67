#pragma once
// Draws a World into its window once per frame, after the late updates: the lamps'
// shadow map, then every enabled camera in depth order with the mesh renderers on
// the layers it sees, lit by the lamps, the active light-map set and the scene's
// ambient light, in fog; then an ImGui frame for the world-space canvases (name tags)
// as the cameras saw them, the screen controls and any other overlay. Before drawing it applies the
// World's quality settings and screen requests to the window. Static mesh renderers are merged into
// a few large draws.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/World.h"
#include "platform/render/FontSet.h"
#include "platform/render/FrameImage.h"
#include "platform/render/RenderSettings.h"

struct ImGuiContext;

namespace hollow {

class Window;
class Component;
class UIPainter;

class Renderer : public WorldSystem {
 public:
  static constexpr SystemPhase kPhase = SystemPhase::Render;
  /// Draws `world` into `window`; add it with world.AddSystem<Renderer>(world, window). The
  /// window must outlive the World. One renderer per window.
  Renderer(World& world, Window& window);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void LateFrame() override;
  void OnSceneLoaded() override { lookStale_ = true; }
  void OnBehaviourEnabled(Behaviour& behaviour) override;
  void OnBehaviourDisabled(Behaviour& behaviour) override;

  /// Draw calls of the last frame, shadow map and overlays included.
  int drawCalls() const { return drawCalls_; }
  /// Frames drawn so far.
  int64_t frames() const { return frames_; }
  /// False when the programs did not build (logged); frames are then only cleared.
  bool ready() const { return ready_; }

  /// The last frame as the window shows it, overlays included; empty before the first.
  FrameImage CaptureFrame() const;
  /// Writes the last frame as a PNG; false with `error` naming the file and the cause.
  bool Screenshot(const std::string& path, std::string* error = nullptr) const;

  using Overlay = std::function<void()>;
  /// Adds a drawing step run inside every frame's ImGui frame, after the ones added before;
  /// the screen controls are the first. The id removes it again.
  int AddOverlay(Overlay draw);
  void RemoveOverlay(int id);
  /// The fonts the screen's texts are drawn in; valid while the renderer lives.
  const FontSet& fonts() const { return fonts_; }
  /// The OpenGL texture of a PNG under content/textures; the white texture for an empty name
  /// or one that cannot be read (logged once, naming `user`).
  uint32_t TextureOf(const std::string& name, const Component& user);

 private:
  struct Impl;
  void LoadFonts();
  /// The scene's look: the first enabled RenderSettings in scene order, looked up again only
  /// when a scene loads or one is enabled or goes; nullptr for the defaults.
  const RenderSettings* Look();

  World& world_;
  Window& window_;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<UIPainter> painter_;
  ImGuiContext* imgui_ = nullptr;
  FontSet fonts_;
  std::vector<std::pair<int, Overlay>> overlays_;
  int nextOverlay_ = 1;
  int eventListener_ = 0;
  Ref<RenderSettings> look_;
  bool lookStale_ = true;
  int drawCalls_ = 0;
  int64_t frames_ = 0;
  bool ready_ = false;
};

}  // namespace hollow

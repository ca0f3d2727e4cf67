#pragma once
// Draws the screen controls of a World's UI system with ImGui draw lists, back to
// front, each in its pixel rect and clipped to its viewport: images (tinted, filled,
// with their pictures: PNG files under content/textures), rich text, and the controls' own looks
// where their scene gives them none (a button's face, a toggle's box, a slider's track, a
// drop-down's caption and list, a text field's text and caret, a stick's ring and knob).
// World-space canvases (name tags) are drawn first, under the screen, each where its
// object stands as a camera sees it, always square to the view.

#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"

namespace hollow {

class World;
class Renderer;

class UIPainter {
 public:
  /// A camera as this frame drew it.
  struct View {
    glm::mat4 viewProjection{1};  // world to clip space
    float nearPlane = 0.05f;      // metres
    float farPlane = 200;
    float tanHalfFov = 0.57735f;  // of the vertical field of view
    int32_t cullingMask = -1;     // bit n set: layer n is seen
  };

  /// Paints `world`'s controls using `renderer`'s fonts and textures; both must outlive it.
  UIPainter(World& world, Renderer& renderer) : world_(world), renderer_(renderer) {}

  /// Draws this frame's controls; call inside an ImGui frame. Nothing without a UI system.
  void Draw();
  /// Draws the world-space canvases, each as the last of `views` (the one on top) that sees
  /// its object's layer shows it, farther ones first; one behind that camera, nearer than its
  /// near plane or beyond its far plane is not drawn. Call inside an ImGui frame, before Draw.
  void DrawWorld(const std::vector<View>& views);

 private:
  World& world_;
  Renderer& renderer_;
};

}  // namespace hollow

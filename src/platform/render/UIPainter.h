#pragma once
// Draws the screen controls of a World's UI system with ImGui draw lists, back to
// front, each in its pixel rect and clipped to its viewport: images (tinted, filled,
// with their pictures: PNG files under content/textures), rich text, and the controls' own looks
// where their scene gives them none (a button's face, a toggle's box, a slider's track, a
// drop-down's caption and list, a text field's text and caret, a stick's ring and knob).

namespace hollow {

class World;
class Renderer;

class UIPainter {
 public:
  /// Paints `world`'s controls using `renderer`'s fonts and textures; both must outlive it.
  UIPainter(World& world, Renderer& renderer) : world_(world), renderer_(renderer) {}

  /// Draws this frame's controls; call inside an ImGui frame. Nothing without a UI system.
  void Draw();

 private:
  World& world_;
  Renderer& renderer_;
};

}  // namespace hollow

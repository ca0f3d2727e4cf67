#pragma once
// A scrolling view: its content moves inside the viewport with the wheel or a drag,
// never past its ends, and what lies outside the viewport is neither drawn nor hit.
// Normalized positions run 0..1: vertically 1 shows the top of the content and 0
// its bottom; horizontally 0 shows the left end and 1 the right end.

#include "platform/ui/PointerHandler.h"
#include "platform/ui/UIRect.h"

namespace hollow {

class ScrollRect : public PointerHandler {
  HOLLOW_COMPONENT(ScrollRect, PointerHandler)

 public:
  Ref<UIRect> content;   // what moves
  Ref<UIRect> viewport;  // the window onto it; empty: this object's own rect
  bool horizontal = false;
  bool vertical = true;
  float scrollSensitivity = 40;  // reference pixels per wheel step

  /// Where the view is, per axis; an axis whose content fits in the viewport reads 1 vertically
  /// and 0 horizontally (the start).
  Vec2 normalizedPosition() const;
  /// Moves the content so the view is at `position` (each axis 0..1, clamped).
  void SetNormalizedPosition(Vec2 position);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float y);
  /// Moves the content by `pixels` on the enabled axes, kept within its ends.
  void ScrollBy(Vec2 pixels);
  /// The viewport's object: its descendants are clipped to its rect.
  Object* viewportObject() const;

  bool Handles(PointerEvent kind) const override;
  void OnPointer(PointerEvent kind, const PointerEventData& data) override;

 protected:
  void LateUpdate() override;

 private:
  struct Geometry {
    PixelRect view, content;
    float scale = 1;
  };
  bool Measure(Geometry& g) const;
  void MoveContent(Vec2 pixels);
  void Clamp();
};

}  // namespace hollow

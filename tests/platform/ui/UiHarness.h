#pragma once
// A World with a UI system on a 1920 x 1080 screen and one canvas, so reference
// pixels and screen pixels agree; helpers place controls and drive the pointer.

#include <string>

#include "platform/engine/World.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"

namespace hollow {

class UiHarness {
 public:
  explicit UiHarness(int screenW = 1920, int screenH = 1080);

  World world;
  UISystem& ui;
  Object* canvas;

  /// An object under `parent` (the canvas when null) whose rect has its bottom-left corner at
  /// (x, y) of the parent and size w x h, in reference pixels.
  Object* Add(const std::string& name, float x, float y, float w, float h,
              Object* parent = nullptr);
  template <class T>
  T* AddControl(const std::string& name, float x, float y, float w, float h,
                Object* parent = nullptr) {
    return Add(name, x, y, w, h, parent)->AddComponent<T>();
  }

  /// One frame of 1/60 s with whatever was pushed into the input.
  void Frame();
  /// Each of these pushes the event and runs a frame.
  void MouseMove(Vec2 p);
  void MouseDown(Vec2 p);
  void MouseUp(Vec2 p);
  void Wheel(Vec2 p, float steps);
  /// Press and release over `p` in two frames.
  void Click(Vec2 p);
  void Drag(Vec2 from, Vec2 to, int steps = 4);
  /// Touch events, pushed only: run Frame() to apply them together.
  void Touch(int32_t finger, TouchPhase phase, Vec2 p);
  void Tap(int32_t finger, Vec2 p);
};

}  // namespace hollow

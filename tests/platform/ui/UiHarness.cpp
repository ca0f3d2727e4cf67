/*
 * Builds the small UI world of the widget tests and turns gestures into input events followed by
 * world steps. Mouse helpers push the position first and then the button or wheel, so the event
 * applies at the new place. Click, Drag and Tap are sequences of these single-frame steps.
 */
#include "platform/ui/UiHarness.h"

#include "platform/ui/Canvas.h"

namespace hollow {

// `ui` and `canvas` are both made from `world`, so `world` has to stay the first of the three
// members: initialisation follows the order of declaration.
UiHarness::UiHarness(int screenW, int screenH)
    : ui(UISystem::Of(world)), canvas(world.CreateObject("Canvas")) {
  ui.SetScreenSize(screenW, screenH);
  canvas->AddComponent<Canvas>();
}

Object* UiHarness::Add(const std::string& name, float x, float y, float w, float h,
                       Object* parent) {
  Object* o = world.CreateObject(name, (parent ? parent : canvas)->transform());
  auto* r = o->AddComponent<UIRect>();
  r->SetAnchor({0, 0});
  r->anchoredPosition = {x, y};
  r->sizeDelta = {w, h};
  return o;
}

void UiHarness::Frame() {
  world.Step(1.0f / 60);
}

void UiHarness::MouseMove(Vec2 p) {
  world.input().PushMouseMove(p);
  Frame();
}

void UiHarness::MouseDown(Vec2 p) {
  world.input().PushMouseMove(p);
  world.input().PushMouseButton(0, true);
  Frame();
}

void UiHarness::MouseUp(Vec2 p) {
  world.input().PushMouseMove(p);
  world.input().PushMouseButton(0, false);
  Frame();
}

void UiHarness::Wheel(Vec2 p, float steps) {
  world.input().PushMouseMove(p);
  world.input().PushScroll({0, steps});
  Frame();
}

void UiHarness::Click(Vec2 p) {
  MouseDown(p);
  MouseUp(p);
}

void UiHarness::Drag(Vec2 from, Vec2 to, int steps) {
  MouseDown(from);
  // With 4 steps the pointer stops at 1/4, 2/4, 3/4 and 4/4 of the way, so it has reached `to`
  // before the button is released.
  for (int i = 1; i <= steps; ++i) MouseMove(from + (to - from) * (float(i) / float(steps)));
  MouseUp(to);
}

void UiHarness::Touch(int32_t finger, TouchPhase phase, Vec2 p) {
  world.input().PushTouch(finger, phase, p);
}

void UiHarness::Tap(int32_t finger, Vec2 p) {
  Touch(finger, TouchPhase::Began, p);
  // A frame between the two phases lets the UI see the finger down before it lifts.
  Frame();
  Touch(finger, TouchPhase::Ended, p);
  Frame();
}

}  // namespace hollow

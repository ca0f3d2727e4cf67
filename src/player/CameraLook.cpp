/*
 * Keeps the sensitivity current for the turning: Start loads the stored value and then follows the
 * slider, Update converts the look vector with whatever value is set, and OnDestroy ends the
 * subscription.
 */
#include "player/CameraLook.h"

#include "platform/engine/World.h"
#include "ui/UIevent.h"

namespace hollow {

HOLLOW_TYPE(CameraLook) {
  t.Field("XRotation", &CameraLook::XRotation)
      .Field("PlayerBody", &CameraLook::PlayerBody)
      .Field("LockAxis", &CameraLook::LockAxis)
      .Field("Sensivity", &CameraLook::Sensivity)
      .Field("mainSlider", &CameraLook::mainSlider);
}

void CameraLook::Start() {
  Sensivity = world()->prefs().GetFloat(kSensKey, kDefaultSens);
  UIevent* screen = UIevent::instance;
  if (!screen || !screen->sensivitySlider) return;
  mainSlider = screen->sensivitySlider;
  // Captured as a Ref, so a slider change after this component is gone does nothing.
  Ref<CameraLook> self(this);
  sliderListener_ = mainSlider->onValueChanged.AddListener([self](const Value& v) {
    float value = 0;
    if (CameraLook* look = self.get(); look && v.toFloat(value)) look->Sensivity = value;
  });
}

void CameraLook::Update() {
  if (LockAxis.x * LockAxis.x + LockAxis.y * LockAxis.y < 1e-10f) return;
  XMove = LockAxis.x * DegreesPerInch();
  YMove = LockAxis.y * DegreesPerInch();
  // Stops at straight up or down: pitch -80 with YMove 20 gives -100, held at -90.
  XRotation = math::Clamp(XRotation - YMove, -90, 90);
  transform()->setLocalEulerAngles({XRotation, 0, 0});
  if (Transform* body = PlayerBody.get()) body->Rotate({0, XMove, 0});
}

void CameraLook::OnDestroy() {
  if (Slider* slider = mainSlider.get(); slider && sliderListener_)
    slider->onValueChanged.RemoveListener(sliderListener_);
}

}  // namespace hollow

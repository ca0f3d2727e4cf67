/*
 * Plays a death in two independent parts: Show starts a shake, which Update runs down each frame,
 * and a routine that shows the death line after a delay and hides it again. Only a catch has the
 * sting and the shake.
 */
#include "ui/DeathScreen.h"

#include <cmath>

#include "ui/UIevent.h"

namespace hollow {

HOLLOW_TYPE(DeathScreen) {
  t.Field("face", &DeathScreen::face)
      .Field("line", &DeathScreen::line)
      .Field("source", &DeathScreen::source)
      .Operation("Show", &DeathScreen::Show);
}

std::string DeathScreen::LineFor(int32_t kind) {
  if (kind == 1) return "The monster caught you";
  if (kind == 0) return "You fell to your death";
  return {};
}

void DeathScreen::Awake() {
  instance = this;
  if (Text* t = line.get()) t->object()->SetActive(false);
}

void DeathScreen::Show(int32_t kind) {
  std::string text = LineFor(kind);
  if (text.empty()) return;
  if (kind == 1) {
    if (AudioSource* s = source.get())
      s->PlayOneShot(kSting);
    else
      log().Warning(describe() + ": no source; the jumpscare is silent");
    if (UIRect* r = face.get()) {
      // A second catch during a shake must not take the displaced position as the rest position.
      if (shakeLeft_ <= 0) faceRest_ = r->anchoredPosition;
      shakeLeft_ = kShakeSeconds;
    }
  }
  // Ends an earlier line's routine, which would otherwise hide the new line too early.
  StopAllRoutines();
  StartRoutine(ShowLine(std::move(text), kind == 1 ? kCaughtLineDelay : kFallLineDelay));
}

Routine DeathScreen::ShowLine(std::string text, float delay) {
  Text* t = line.get();
  if (!t) {
    log().Warning(describe() + ": no line; the death goes unsaid");
    co_return;
  }
  t->object()->SetActive(false);
  co_await Seconds(delay);
  t->SetText(text);
  t->object()->SetActive(true);
  // Gone with the jumpscare, when the spectator view opens.
  co_await Seconds(UIevent::kDeathSeconds - delay);
  t->object()->SetActive(false);
}

void DeathScreen::Update() {
  if (shakeLeft_ <= 0) return;
  UIRect* r = face.get();
  shakeLeft_ = std::max(0.0f, shakeLeft_ - world()->time().deltaTime);
  if (!r) return;
  // A jolt that dies away; two unrelated rates so it does not swing along one line.
  float k = kShakePixels * shakeLeft_ / kShakeSeconds;
  float t = shakeLeft_;
  // With 0.3 s left the reach is 40 * 0.3 / 0.6 = 20 pixels; at 0 it vanishes, so the last step
  // puts the face back at its rest position.
  r->anchoredPosition = faceRest_ + Vec2{k * std::sin(t * 97.0f), k * std::sin(t * 71.0f + 1.3f)};
}

}  // namespace hollow

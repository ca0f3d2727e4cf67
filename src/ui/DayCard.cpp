/*
 * Drives the day card from a check made each frame: Update compares the director's day with the
 * day shown last, calls Show when they differ, then advances the clock, turns it into an opacity
 * and hides the card once that reaches 0. Show restarts the clock, so a new day during a fade
 * begins again at full opacity.
 */
#include "ui/DayCard.h"

#include <algorithm>

#include "platform/engine/World.h"
#include "session/PlayerManager.h"

namespace hollow {

HOLLOW_TYPE(DayCard) {
  t.Field("card", &DayCard::card)
      .Field("dayText", &DayCard::dayText)
      .Field("restText", &DayCard::restText)
      .Field("backdrop", &DayCard::backdrop)
      .Operation("Show", &DayCard::Show);
}

std::string DayCard::DayText(int32_t day) {
  return "Day " + std::to_string(day);
}

std::string DayCard::RestText(int32_t day, int32_t maxDay) {
  if (day >= maxDay) return "The last day";
  return "of " + std::to_string(maxDay);
}

float DayCard::Opacity(float elapsed) {
  if (elapsed <= kShowSeconds) return 1;
  // With 3 s shown and 1 s of fade, 3.25 s gives 0.75; from 4 s on this is 0, which Update takes
  // as the end.
  return std::clamp(1 - (elapsed - kShowSeconds) / kFadeSeconds, 0.0f, 1.0f);
}

void DayCard::Show(int32_t day) {
  shownDay_ = day;
  PlayerManager* director = PlayerManager::instance;
  if (Text* t = dayText.get()) t->SetText(DayText(day));
  if (Text* t = restText.get()) t->SetText(RestText(day, director ? director->maxDay : day));
  elapsed_ = 0;
  playing_ = true;
  SetOpacity(1);
  if (Object* o = card.get())
    o->SetActive(true);
  else
    log().Warning(describe() + ": no card; day " + std::to_string(day) + " is not shown");
}

void DayCard::Update() {
  PlayerManager* director = PlayerManager::instance;
  if (director && director->currentDay > 0 && director->currentDay != shownDay_)
    Show(director->currentDay);
  if (!playing_) return;
  elapsed_ += world()->time().deltaTime;
  float a = Opacity(elapsed_);
  SetOpacity(a);
  if (a > 0) return;
  playing_ = false;
  if (Object* o = card.get()) o->SetActive(false);
}

void DayCard::SetOpacity(float a) {
  // The scene's own alphas are the full ones; the fade scales them.
  auto fade = [a](Color& c, float& full) {
    // A negative full alpha means not captured yet. Later calls scale the stored value, not an
    // already faded one.
    if (full < 0) full = c.a;
    c.a = full * a;
  };
  if (Text* t = dayText.get()) fade(t->color, textAlpha_);
  if (Text* t = restText.get()) fade(t->color, restAlpha_);
  if (Image* i = backdrop.get()) fade(i->color, backdropAlpha_);
}

}  // namespace hollow

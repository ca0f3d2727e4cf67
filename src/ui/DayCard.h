#pragma once
// The card that names the day as it starts ("Day 2"): it shows for a few seconds over
// the day's cinematic and fades out. It follows the director's current day, so it
// shows on every client when the host's "UpdateCurrentDay" arrives.

#include <cstdint>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace hollow {

class DayCard : public Behaviour {
  HOLLOW_COMPONENT(DayCard, Behaviour)

 public:
  static constexpr float kShowSeconds = 3;  ///< fully shown
  static constexpr float kFadeSeconds = 1;  ///< then fading out

  ObjectRef card;       ///< shown while the card plays
  Ref<Text> dayText;    ///< "Day 2"
  Ref<Text> restText;   ///< how many days are left
  Ref<Image> backdrop;  ///< fades with the texts

  /// Shows the card of `day` from its start.
  void Show(int32_t day);
  /// "Day 2".
  static std::string DayText(int32_t day);
  /// "of 5" under the day's number, or "The last day" on the last.
  static std::string RestText(int32_t day, int32_t maxDay);
  /// How opaque the card is `elapsed` seconds after it showed: 1, then down to 0.
  static float Opacity(float elapsed);

 protected:
  void Update() override;

 private:
  void SetOpacity(float a);
  int32_t shownDay_ = 0;  // the day whose card was shown last
  float elapsed_ = 0;
  bool playing_ = false;
  float textAlpha_ = -1, restAlpha_ = -1, backdropAlpha_ = -1;  // as the scene set them
};

}  // namespace hollow

#pragma once
// The sounds of a control: one when the pointer comes over it, one on a click.

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/ui/PointerHandler.h"

namespace hollow {

class ButtonClicks : public PointerHandler {
  HOLLOW_COMPONENT(ButtonClicks, PointerHandler)

 public:
  Ref<AudioSource> clickSource;
  std::string hoverSound;
  std::string clickSound;

  bool Handles(PointerEvent kind) const override {
    return kind == PointerEvent::Enter || kind == PointerEvent::Click;
  }
  void OnPointer(PointerEvent kind, const PointerEventData& data) override;
};

}  // namespace hollow

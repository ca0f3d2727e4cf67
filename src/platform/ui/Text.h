#pragma once
// A text label. Rich-text colour tags (<color=red>..</color>) are kept in `text`
// and read when it is drawn.

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/ui/Color.h"

namespace hollow {

class Text : public Behaviour {
  HOLLOW_COMPONENT(Text, Behaviour)

 public:
  std::string text;
  Color color = Color::White();
  int fontSize = 24;  // pixels at the reference screen height of 1080

  void SetText(std::string value) { text = std::move(value); }
};

}  // namespace hollow

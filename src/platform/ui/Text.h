#pragma once
// A text label. Rich-text colour tags (<color=red>..</color>) are kept in `text`
// and read when it is drawn (ParseRichText).

#include <cstdint>
#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"

namespace hollow {

/// Where the lines sit in the label's rect; scene files write the number.
enum class TextAnchor : uint8_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text : public Behaviour {
  HOLLOW_COMPONENT(Text, Behaviour)

 public:
  std::string text;
  Color color = Color::White();
  int fontSize = 24;  // pixels at the reference screen height of 1080
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool raycastTarget = false;   // labels let the pointer through to what lies below unless asked
  bool supportRichText = true;  // false: tags are shown as the text they are

  void SetText(std::string value) { text = std::move(value); }
};

}  // namespace hollow

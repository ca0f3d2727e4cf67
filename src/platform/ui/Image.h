#pragma once
// An image: a sprite tinted by a colour, optionally filled only in part.

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Color.h"

namespace hollow {

class Image : public Behaviour {
  HOLLOW_COMPONENT(Image, Behaviour)

 public:
  Color color = Color::White();
  std::string sprite;    // name of the picture in the content; empty: a plain rectangle
  float fillAmount = 1;  // 0..1, the share drawn (stamina bars, loading bars)
  bool raycastTarget = true;
};

}  // namespace hollow

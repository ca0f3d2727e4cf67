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
  // A plain rectangle of `color` on purpose (a dimmer, a bar, a backdrop): without it an
  // image that has no picture is art still missing.
  bool flat = false;
  // The panel this image is the back of lies over the screen below on purpose (a prompt
  // over a list, behind a dimmer): the controls it covers wait until it closes.
  bool modal = false;
};

}  // namespace hollow

#pragma once
// Stacks the active children's rects in a column from the top of this rect, each at
// its own height, `spacing` apart (reference pixels); across, each keeps its own anchors
// and offset (centred by default, or stretched over the column). Lists built at run
// time, such as one button per map, lay themselves out with it.

#include "platform/engine/Behaviour.h"

namespace hollow {

class VerticalLayoutGroup : public Behaviour {
  HOLLOW_COMPONENT(VerticalLayoutGroup, Behaviour)

 public:
  float spacing = 10;
  float paddingTop = 0;

  /// Places the children now; also done every frame.
  void Arrange();

 protected:
  void LateUpdate() override { Arrange(); }
};

}  // namespace hollow

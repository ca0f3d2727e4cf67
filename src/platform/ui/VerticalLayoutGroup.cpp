#include "platform/ui/VerticalLayoutGroup.h"

#include "platform/ui/UIRect.h"

namespace hollow {

HOLLOW_TYPE(VerticalLayoutGroup) {
  t.Field("spacing", &VerticalLayoutGroup::spacing)
      .Field("paddingTop", &VerticalLayoutGroup::paddingTop);
}

void VerticalLayoutGroup::Arrange() {
  float y = -paddingTop;
  for (Transform* child : transform()->children()) {
    if (!child->object()->activeSelf()) continue;
    auto* rect = child->object()->GetComponent<UIRect>();
    if (!rect) continue;
    // Pinned to the top edge, so the column starts there. Across, a child keeps its own
    // anchors: a row stretched over the column stays stretched, a fixed one stays put.
    rect->anchorMin.y = 1;
    rect->anchorMax.y = 1;
    rect->pivot.y = 1;
    rect->anchoredPosition.y = y;
    y -= rect->sizeDelta.y + spacing;
  }
}

}  // namespace hollow

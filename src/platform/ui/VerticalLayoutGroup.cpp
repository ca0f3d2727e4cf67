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
    // Anchored to the top centre, so the column starts at this rect's top edge.
    rect->anchorMin = {0.5f, 1};
    rect->anchorMax = {0.5f, 1};
    rect->pivot = {0.5f, 1};
    rect->anchoredPosition = {0, y};
    y -= rect->sizeDelta.y + spacing;
  }
}

}  // namespace hollow

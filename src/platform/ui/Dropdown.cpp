/*
 * Keeps a chosen index, its caption and an open flag, and works out where the open list goes. Both
 * setters go through Set, which clamps the index and refreshes the caption before the event is
 * raised, so a listener finds the caption already up to date. Show marks the list open and tells
 * the UI system; Layout changes nothing and derives the rows from the rect it is given.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/ui/UISystem.h"

namespace hollow {

HOLLOW_TYPE(Dropdown) {
  t.Field("options", &Dropdown::options)
      .Field("value", &Dropdown::value)
      .Field("captionText", &Dropdown::captionText)
      .Field("onValueChanged", &Dropdown::onValueChanged);
  t.Operation("SetValue", &Dropdown::SetValue)
      .Operation("RefreshShownValue", &Dropdown::RefreshShownValue)
      .Operation("Show", &Dropdown::Show)
      .Operation("Hide", &Dropdown::Hide);
}

int Dropdown::Clamped(int index) const {
  if (options.empty()) return 0;
  return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::SetValue(int index) {
  Set(index, true);
}

void Dropdown::SetValueWithoutNotify(int index) {
  Set(index, false);
}

void Dropdown::Set(int index, bool notify) {
  index = Clamped(index);
  // Compared after clamping: with 3 options and value 2, index 9 becomes 2 and raises nothing.
  bool changed = index != value;
  value = index;
  RefreshShownValue();
  if (changed && notify) onValueChanged.Invoke(Value(static_cast<int32_t>(value)));
}

void Dropdown::RefreshShownValue() {
  Text* caption = captionText.get();
  if (!caption) return;
  // value is a public field and may have been written without clamping, so the index is checked
  // again here.
  bool named = value >= 0 && value < static_cast<int>(options.size());
  caption->text = named ? options[static_cast<size_t>(value)] : std::string();
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  value = 0;
  listFirst_ = 0;
  RefreshShownValue();
}

void Dropdown::Show() {
  if (expanded_ || !isActiveAndEnabled()) return;
  expanded_ = true;
  // Open with the chosen option in view; Layout keeps the start in range.
  listFirst_ = value;
  if (UISystem* ui = world()->system<UISystem>()) ui->OnDropdownShown(this);
}

void Dropdown::Hide() {
  expanded_ = false;
}

Dropdown::ListLayout Dropdown::Layout(const PixelRect& self, int screenH) const {
  ListLayout out;
  int count = static_cast<int>(options.size());
  float rowH = self.height;
  if (count == 0 || rowH <= 0) return out;
  float below = std::max(0.0f, self.y);
  float above = std::max(0.0f, static_cast<float>(screenH) - self.yMax());
  // Below wins ties, and also wins whenever the whole list fits: 5 rows of 40 need 200, so 200
  // below opens downward even with 600 above.
  bool downward = below >= above || below >= rowH * static_cast<float>(count);
  float room = downward ? below : above;
  // Whole rows only, but at least one even when none fits: room 130 with rows of 40 shows 3.
  int visible = std::clamp(static_cast<int>(room / rowH), 1, count);
  // Keeps the last page full: with 10 options, 4 visible and listFirst_ 8, the top row shows
  // option 6.
  out.first = std::clamp(listFirst_, 0, count - visible);
  float top = downward ? self.y : self.yMax() + rowH * static_cast<float>(visible);
  out.area = {self.x, top - rowH * static_cast<float>(visible), self.width,
              rowH * static_cast<float>(visible)};
  for (int k = 0; k < visible; ++k)
    out.rows.push_back({self.x, top - rowH * static_cast<float>(k + 1), self.width, rowH});
  return out;
}

void Dropdown::Start() {
  RefreshShownValue();
}

void Dropdown::OnDisable() {
  expanded_ = false;
}

void Dropdown::OnPointer(PointerEvent kind, const PointerEventData&) {
  if (kind == PointerEvent::Click && IsInteractable()) Show();
}

}  // namespace hollow

#pragma once
// A drop-down: a click opens the list of options over everything else; a click on
// an option picks it, a click anywhere else closes the list.

#include <string>
#include <vector>

#include "platform/engine/SceneEvent.h"
#include "platform/ui/PixelRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace hollow {

class Dropdown : public Selectable {
  HOLLOW_COMPONENT(Dropdown, Selectable)

 public:
  std::vector<std::string> options;
  int value = 0;              // index into options
  Ref<Text> captionText;      // optional: shows the chosen option
  SceneEvent onValueChanged;  // argument: the new index (int)

  /// Picks option `index`, limited to the options (0 when there are none); raises onValueChanged
  /// when it changed. The caption follows either way.
  void SetValue(int index);
  void SetValueWithoutNotify(int index);
  /// Writes the chosen option into captionText (empty when the value names no option).
  void RefreshShownValue();
  void AddOptions(const std::vector<std::string>& more);
  void ClearOptions();

  /// Opens or closes the option list; only one list is open in a World at a time.
  void Show();
  void Hide();
  bool expanded() const { return expanded_; }

  /// Where the open list sits on a `screenH` pixels high screen for this control at `self`:
  /// rows of the control's height below it, or above when there is more room there, as many as
  /// fit; `first` is the option in the top row.
  struct ListLayout {
    PixelRect area;
    int first = 0;
    std::vector<PixelRect> rows;  // rows[k] shows option first + k
  };
  ListLayout Layout(const PixelRect& self, int screenH) const;

  void OnPointer(PointerEvent kind, const PointerEventData& data) override;

 protected:
  void Start() override;
  void OnDisable() override;

 private:
  friend class UISystem;
  void Set(int index, bool notify);
  int Clamped(int index) const;
  bool expanded_ = false;
  int listFirst_ = 0;
};

}  // namespace hollow

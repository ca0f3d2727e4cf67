#pragma once
// A one-line text field. A press gives it the keyboard; typed text (Input's text
// entry) is added at the end, Backspace takes the last character away, Return ends
// the edit. Pressing anywhere else, or the field going inactive, ends it too.
// Lengths count characters (code points), not bytes.

#include <string>

#include "platform/engine/SceneEvent.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace hollow {

class Input;

class InputField : public Selectable {
  HOLLOW_COMPONENT(InputField, Selectable)

 public:
  std::string text;
  int characterLimit = 0;     // 0: no limit
  bool password = false;      // the password content type: one bullet per character
  Ref<Text> textComponent;    // optional: shows the text (masked for a password)
  Ref<Text> placeholder;      // optional: enabled exactly while the text is empty
  SceneEvent onValueChanged;  // argument: the new text (string)
  SceneEvent onEndEdit;       // argument: the text (string)

  /// Sets the text, cut to characterLimit; raises onValueChanged when it changed.
  void SetText(std::string value);
  void SetTextWithoutNotify(std::string value);
  /// Drawn for each character of a password (U+2022).
  static constexpr const char* kBullet = "\u2022";

  /// What the field shows: the text, or bullets for a password.
  std::string DisplayText() const;
  /// True while it has the keyboard.
  bool isFocused() const;
  /// Takes the keyboard (when interactable and the World has a UI system).
  void ActivateInputField();
  /// Gives the keyboard back, raising onEndEdit; nothing when not focused.
  void DeactivateInputField();

  void OnPointer(PointerEvent kind, const PointerEventData& data) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UISystem;
  /// This frame's typing, while focused; Return or Enter ends the edit.
  void TakeKeyboard(const Input& input);
  void Set(std::string value, bool notify);
  void Refresh();
};

}  // namespace hollow

/*
 * Edits a text field's string at its end and keeps the visible label and hint in step. Setters and
 * typing both end in Set, which cuts the text to the limit, compares it, refreshes the parts and
 * then raises the change event. The keyboard itself belongs to UISystem: the field asks for it or
 * returns it through Focus, and UISystem calls TakeKeyboard while the field holds it.
 */
#include "platform/ui/InputField.h"

#include "platform/engine/Input.h"
#include "platform/ui/UISystem.h"

namespace hollow {

HOLLOW_TYPE(InputField) {
  t.Field("text", &InputField::text)
      .Field("characterLimit", &InputField::characterLimit)
      .Field("password", &InputField::password)
      .Field("textComponent", &InputField::textComponent)
      .Field("placeholder", &InputField::placeholder)
      .Field("onValueChanged", &InputField::onValueChanged)
      .Field("onEndEdit", &InputField::onEndEdit);
  t.Operation("SetText", &InputField::SetText)
      .Operation("ActivateInputField", &InputField::ActivateInputField)
      .Operation("DeactivateInputField", &InputField::DeactivateInputField);
}

namespace {

// UTF-8 bytes after the first of a character have the form 10xxxxxx. For é (C3 A9), C3 masks to C0
// and starts a character; A9 masks to 80 and continues it.
bool Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += Continuation(c) ? 0 : 1;
  return n;
}

// The first `limit` code points of `s`.
std::string Cut(std::string s, size_t limit) {
  // Cutting waits for the start of the character after the last one kept. For "aéb" and limit 2
  // that is byte 3, so both bytes of é survive.
  size_t seen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (Continuation(s[i])) continue;
    if (seen == limit) {
      s.resize(i);
      break;
    }
    ++seen;
  }
  return s;
}

void PopCodePoint(std::string& s) {
  while (!s.empty() && Continuation(s.back())) s.pop_back();
  if (!s.empty()) s.pop_back();
}

// One line: control characters from the keyboard (tabs, line breaks) are not text.
std::string Printable(std::string_view typed) {
  std::string out;
  for (char c : typed) {
    auto u = static_cast<unsigned char>(c);
    // The comparison is unsigned because UTF-8 bytes from 0x80 up would be negative in a signed
    // char and be dropped.
    if (u >= 0x20 && u != 0x7F) out += c;
  }
  return out;
}

}  // namespace

void InputField::SetText(std::string value) {
  Set(std::move(value), true);
}

void InputField::SetTextWithoutNotify(std::string value) {
  Set(std::move(value), false);
}

void InputField::Set(std::string value, bool notify) {
  if (characterLimit > 0) value = Cut(std::move(value), static_cast<size_t>(characterLimit));
  // Compared after the cut, so typing into a full field changes nothing and raises no event.
  if (value == text) return;
  text = std::move(value);
  Refresh();
  if (notify) onValueChanged.Invoke(Value(text));
}

std::string InputField::DisplayText() const {
  if (!password) return text;
  std::string bullets;
  for (size_t i = CodePoints(text); i > 0; --i) bullets += kBullet;
  return bullets;
}

bool InputField::isFocused() const {
  const UISystem* ui = world()->system<UISystem>();
  return ui && ui->focused() == this;
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  if (UISystem* ui = world()->system<UISystem>()) ui->Focus(this);
}

void InputField::DeactivateInputField() {
  if (!isFocused()) return;
  world()->system<UISystem>()->Focus(nullptr);
}

void InputField::TakeKeyboard(const Input& input) {
  std::string typed = Printable(input.textInput());
  if (!typed.empty()) SetText(text + typed);
  // One character per press, the system's repeats of a held Backspace included.
  if (int presses = input.KeyPresses(KeyCode::Backspace); presses > 0 && !text.empty()) {
    // Works on a copy, so several presses in one frame raise a single change event.
    std::string next = text;
    for (int i = 0; i < presses && !next.empty(); ++i) PopCodePoint(next);
    SetText(std::move(next));
  }
  if (input.GetKeyDown(KeyCode::Return) || input.GetKeyDown(KeyCode::KeypadEnter))
    DeactivateInputField();
}

void InputField::Refresh() {
  if (Text* shown = textComponent.get()) shown->text = DisplayText();
  if (Text* hint = placeholder.get()) hint->setEnabled(text.empty());
}

void InputField::OnEnable() {
  Refresh();
}

void InputField::OnDisable() {
  DeactivateInputField();
}

void InputField::OnPointer(PointerEvent kind, const PointerEventData&) {
  if (kind == PointerEvent::Down) ActivateInputField();
}

}  // namespace hollow

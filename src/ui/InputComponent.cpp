#include "ui/InputComponent.h"

#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(InputComponent) {
  t.Field("_buttonText", &InputComponent::_buttonText)
      .Field("_defaultKeyName", &InputComponent::_defaultKeyName)
      .Field("_defaultKeyCode", &InputComponent::_defaultKeyCode)
      .Field("keyCode", &InputComponent::keyCode)
      .Field("tmpKey", &InputComponent::tmpKey);
  t.Operation("ButtonSetKey", &InputComponent::ButtonSetKey);
}

void InputComponent::Bind(KeyCode code) {
  keyCode = code;
  const char* keyName = KeyName(code);
  SetCaption(keyName ? keyName : "None");
}

void InputComponent::SetCaption(std::string caption) {
  if (Text* label = _buttonText.get()) label->SetText(std::move(caption));
}

std::string InputComponent::caption() const {
  const Text* label = _buttonText.get();
  return label ? label->text : std::string();
}

void InputComponent::ButtonSetKey() {
  if (waiting_) {
    // A second click must not take "Press Key" as the caption to come back to.
    StopRoutine(wait_);
  } else {
    tmpKey = caption();
  }
  SetCaption(kWaitingCaption);
  waiting_ = true;
  RoutineHandle started = StartRoutine(WaitForKey());
  if (!started && waiting_) {  // refused: the button is not active
    SetCaption(tmpKey);
    waiting_ = false;
  }
  wait_ = started;
}

Routine InputComponent::WaitForKey() {
  const Input& input = world()->input();
  // The press of the click that started the wait may have gone down in this very frame:
  // it is no answer, so the keys count from the next frame on.
  co_await NextFrame();
  for (;;) {
    if (input.GetKeyDown(KeyCode::Escape)) {
      SetCaption(tmpKey);
      waiting_ = false;
      co_return;
    }
    // Every key is looked at, so of several keys pressed in one frame the highest wins.
    std::optional<KeyCode> pressed;
    for (KeyCode code : AllKeys())
      if (code != KeyCode::None && input.GetKeyDown(code)) pressed = code;
    if (pressed) {
      Bind(*pressed);
      waiting_ = false;
      co_return;
    }
    co_await NextFrame();
  }
}

void InputComponent::OnDisable() {
  // The routine ends with the object; the caption must not stay on "Press Key".
  if (waiting_) {
    SetCaption(tmpKey);
    waiting_ = false;
  }
}

}  // namespace hollow

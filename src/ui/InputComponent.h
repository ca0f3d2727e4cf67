#pragma once
// One rebinding button of the key settings: shows the key bound to its action and,
// when clicked, waits for the next key press and binds that key. The binding lives
// in memory until the key-binding manager saves it.

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/KeyCode.h"
#include "platform/ui/Text.h"

namespace hollow {

class InputComponent : public Behaviour {
  HOLLOW_COMPONENT(InputComponent, Behaviour)

 public:
  static constexpr const char* kWaitingCaption = "Press Key";

  Ref<Text> _buttonText;                    ///< the caption; shows the bound key's name
  std::string _defaultKeyName;              ///< the action ("Forward"): key of lookups and lines
  KeyCode _defaultKeyCode = KeyCode::None;  ///< the action's default key
  KeyCode keyCode = KeyCode::None;          ///< the current binding; None until loaded
  std::string tmpKey;                       ///< the caption from before the wait began

  Text* buttonText() const { return _buttonText.get(); }
  const std::string& defaultKeyName() const { return _defaultKeyName; }
  KeyCode defaultKeyCode() const { return _defaultKeyCode; }

  /// Binds `code` and shows its name.
  void Bind(KeyCode code);
  /// Writes the caption (nothing when the button has no label).
  void SetCaption(std::string caption);
  /// The caption now shown; empty without a label.
  std::string caption() const;
  /// True while waiting for a key.
  bool waiting() const { return waiting_; }

  /// Bound to the button's click: waits for the next key. Escape cancels the wait and
  /// leaves the binding as it was. A click while already waiting restarts the wait and
  /// keeps the caption from before the first click.
  void ButtonSetKey();

 protected:
  void OnDisable() override;

 private:
  Routine WaitForKey();
  RoutineHandle wait_;
  bool waiting_ = false;
};

}  // namespace hollow

#pragma once
// One entry of the UI system's drawing list: a visible screen object with its pixel
// rect and the enabled parts to draw on it, or one row of an open drop-down list.
// The pointers stay valid until objects are destroyed or components removed (the end
// of the frame at the earliest): take the list and draw it in one pass.

#include <cstdint>

#include "platform/ui/PixelRect.h"

namespace hollow {

class Object;
class Image;
class Text;
class Button;
class Toggle;
class Slider;
class Dropdown;
class InputField;
class ScrollRect;
class Joystick;

struct DrawItem {
  enum class Kind : uint8_t {
    Object,          // an object of a canvas; draw its parts in the order listed below
    DropdownOption,  // a row of `dropdown`'s open list; drawn after every object
  };
  Kind kind = Kind::Object;
  Object* object = nullptr;
  PixelRect rect;   // pixels from the bottom-left corner, y up
  PixelRect clip;   // draw only inside (the screen, or the viewports of scroll views above)
  float scale = 1;  // pixels per reference pixel of its canvas: font sizes, borders

  // The enabled parts on the object; nullptr for the ones it lacks. An entry may have none to
  // draw: a pointer-event area (EventTrigger, a game's own handler) is listed for its rect.
  const Image* image = nullptr;
  const Text* text = nullptr;  // rich text: ParseRichText(text->text, text->color)
  const Button* button = nullptr;
  const Toggle* toggle = nullptr;          // isOn
  const Slider* slider = nullptr;          // normalizedValue()
  const Dropdown* dropdown = nullptr;      // options[value] when it has no caption text
  const InputField* inputField = nullptr;  // DisplayText() when it has no text component
  const ScrollRect* scrollRect = nullptr;
  const Joystick* joystick = nullptr;

  bool raycastTarget = false;  // catches the pointer
  bool interactable = true;    // false for a control that is not interactable: draw it dimmed
  bool hovered = false;        // a pointer is over it or over one of its children
  bool pressed = false;        // a pointer went down on it and is still over it
  bool focused = false;        // a text field with the keyboard (caret at the end of the text),
                               // a drop-down with its list open

  int option = -1;        // DropdownOption: index into dropdown->options
  bool selected = false;  // DropdownOption: the chosen option
};

}  // namespace hollow

/*
 * Registers a label's settings and its SetText operation by name with the type system; the class
 * itself just stores them.
 */
#include "platform/ui/Text.h"

namespace hollow {

HOLLOW_TYPE(Text) {
  t.Field("text", &Text::text)
      .Field("color", &Text::color)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("raycastTarget", &Text::raycastTarget)
      .Field("supportRichText", &Text::supportRichText);
  t.Operation("SetText", &Text::SetText);
}

}  // namespace hollow

/*
 * Registers an image's fields by name through HOLLOW_TYPE, so a field left out has no name here.
 */
#include "platform/ui/Image.h"

namespace hollow {

HOLLOW_TYPE(Image) {
  t.Field("color", &Image::color)
      .Field("sprite", &Image::sprite)
      .Field("fillAmount", &Image::fillAmount)
      .Field("raycastTarget", &Image::raycastTarget)
      .Field("flat", &Image::flat)
      .Field("modal", &Image::modal);
}

}  // namespace hollow

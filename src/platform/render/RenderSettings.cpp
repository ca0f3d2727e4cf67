/*
 * Binds the scene look's field names to the members that hold them; the defaults are in the class.
 */
#include "platform/render/RenderSettings.h"

namespace hollow {

HOLLOW_TYPE(RenderSettings) {
  t.Field("ambientLight", &RenderSettings::ambientLight)
      .Field("fog", &RenderSettings::fog)
      .Field("fogColor", &RenderSettings::fogColor)
      .Field("fogDensity", &RenderSettings::fogDensity)
      .Field("backgroundColor", &RenderSettings::backgroundColor);
}

}  // namespace hollow

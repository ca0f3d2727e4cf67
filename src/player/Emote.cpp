/*
 * Registers an emote's number and clip names as named fields.
 */
#include "player/Emote.h"

namespace hollow {

HOLLOW_TYPE(Emote) {
  t.Field("ıd", &Emote::ıd).Field("clip", &Emote::clip);
}

}  // namespace hollow

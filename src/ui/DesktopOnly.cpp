/*
 * Switches its own object off as it awakes in a phone build; the preprocessor settles which build
 * it is, so the answer is fixed at compile time.
 */
#include "ui/DesktopOnly.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include "platform/engine/Object.h"

namespace hollow {

HOLLOW_TYPE(DesktopOnly) {}

bool DesktopOnly::PhoneBuild() {
#if defined(__ANDROID__) || (defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
  return true;
#else
  return false;
#endif
}

void DesktopOnly::Awake() {
  if (PhoneBuild()) object()->SetActive(false);
}

}  // namespace hollow

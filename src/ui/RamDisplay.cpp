/*
 * Polls the C allocator's counters at most once per updateInterval and writes the sum to the label
 * in mebibytes.
 */
#include "ui/RamDisplay.h"

#include <malloc.h>

#include <cmath>
#include <string>

#include "platform/engine/World.h"

namespace hollow {

HOLLOW_TYPE(RamDisplay) {
  t.Field("updateInterval", &RamDisplay::updateInterval)
      .Field("lastUpdateTime", &RamDisplay::lastUpdateTime)
      .Field("textMesh", &RamDisplay::textMesh);
}

double RamDisplay::AllocatedBytes() {
  // uordblks counts the arena bytes in use and hblkhd the blocks mapped on their own; neither
  // includes the other, so the total needs both.
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

void RamDisplay::Update() {
  const float now = static_cast<float>(time().time);
  if (now - lastUpdateTime < updateInterval) return;
  lastUpdateTime = now;
  // Scaling by 2^-20 turns 52428800 bytes into 50, which to_string prints as "50.000000".
  if (Text* text = textMesh.get())
    text->SetText(std::to_string(AllocatedBytes() * std::ldexp(1.0, -20)));
}

}  // namespace hollow

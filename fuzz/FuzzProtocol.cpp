// Any bytes: decoding never crashes, and what decodes encodes again to a frame that
// decodes to the same bytes once more.

#include <cstdlib>

#include "platform/net/Protocol.h"

using namespace hollow::net;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Decoded d = Decode(std::span(data, size));
  if (!d.ok()) {
    if (d.detail.empty()) std::abort();
    return 0;
  }
  std::vector<uint8_t> once, twice;
  std::string error;
  if (!Encode(d.message, once, error)) std::abort();
  Decoded again = Decode(once);
  if (!again.ok()) std::abort();
  if (!Encode(again.message, twice, error) || twice != once) std::abort();
  return 0;
}

#pragma once
// Text checks shared by everything that takes text from outside (typed text,
// network messages).

#include <string_view>

namespace hollow {

/// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points
/// past U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace hollow

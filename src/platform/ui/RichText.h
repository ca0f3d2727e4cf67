#pragma once
// Rich-text tags in labels: <color=red>..</color>, <color=#RRGGBB> or #RRGGBBAA,
// <b>..</b> and <i>..</i>, nested freely. A tag that is not one of these, or that is
// never closed, or a closing tag with nothing open, is shown as the text it is.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Color.h"

namespace hollow {

struct RichTextRun {
  std::string text;  // never empty
  Color color;
  bool bold = false;
  bool italic = false;
  bool operator==(const RichTextRun&) const = default;
};

/// The runs of `text` in reading order, adjacent runs with equal looks merged. Text outside
/// any colour tag takes `base`. Any input is accepted; bytes that are not tags pass unchanged.
std::vector<RichTextRun> ParseRichText(std::string_view text, Color base = Color::White());

/// The colour of a tag value: a name (red, green, blue, white, black, yellow, cyan, magenta,
/// grey, gray, orange; any letter case) or #RRGGBB / #RRGGBBAA; false when it is neither.
bool ParseTagColor(std::string_view value, Color& out);

}  // namespace hollow

/*
 * Wraps styled runs greedily into lines, measuring each word with the one space that follows it
 * and joining neighbours of equal font and colour into one piece.
 */
#include "platform/render/TextLayout.h"

#include <imgui.h>

#include <cfloat>

namespace hollow {

std::vector<TextLine> LayOutText(const std::vector<RichTextRun>& runs, float pixels, float size,
                                 float maxWidth, const FontSet& fonts) {
  // Starting with one line keeps lines.back() valid and gives empty input one empty line.
  std::vector<TextLine> lines(1);
  for (const RichTextRun& run : runs) {
    ImFont* font = fonts.For(pixels, run.bold, run.italic);
    const float blankWidth = font->GetCharAdvance(' ') * size / font->FontSize;
    size_t i = 0;
    while (i < run.text.size()) {
      if (run.text[i] == '\n') {
        lines.emplace_back();
        ++i;
        continue;
      }
      size_t end = run.text.find_first_of(" \n", i);
      if (end == std::string::npos) end = run.text.size();
      const bool blank = end < run.text.size() && run.text[end] == ' ';
      if (blank) ++end;
      const char* begin = run.text.data() + i;
      float width = font->CalcTextSizeA(size, FLT_MAX, 0, begin, run.text.data() + end).x;
      // A word wider than maxWidth stays whole; the width > 0 test stops it from leaving an empty
      // line above.
      if (lines.back().width > 0 && lines.back().width + width > maxWidth + 0.5f)
        lines.emplace_back();
      TextLine& line = lines.back();
      if (!line.pieces.empty() && line.pieces.back().font == font &&
          line.pieces.back().color == run.color) {
        line.pieces.back().text.append(begin, end - i);
      } else {
        line.pieces.push_back({std::string(begin, end - i), font, run.color});
      }
      // Ink stops at the last word: at width 40, a 30 wide word including a 5 wide space gives ink
      // 65, width 70. A lone space leaves ink unchanged.
      if (end - (blank ? 1 : 0) > i) line.ink = line.width + width - (blank ? blankWidth : 0);
      line.width += width;
      i = end;
    }
  }
  return lines;
}

}  // namespace hollow

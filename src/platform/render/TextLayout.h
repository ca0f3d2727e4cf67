#pragma once
// How a rich text flows into lines in a width, as the screen draws it. The painter draws
// the pieces; the screen check measures the lines, so both break the same words.

#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/render/FontSet.h"
#include "platform/ui/RichText.h"

namespace hollow {

/// A stretch of one line in one font and colour.
struct TextPiece {
  std::string text;
  ImFont* font;
  Color color;
};

struct TextLine {
  std::vector<TextPiece> pieces;
  float width = 0;  ///< with a closing blank
  float ink = 0;    ///< without it: how far the glyphs reach
};

/// The words of `runs` flowed into lines no wider than `maxWidth`, each in the face
/// `fonts` picks for `pixels` and measured at `size` (the units of `maxWidth`); a
/// newline always breaks and a word keeps its blank. At least one line.
std::vector<TextLine> LayOutText(const std::vector<RichTextRun>& runs, float pixels, float size,
                                 float maxWidth, const FontSet& fonts);

}  // namespace hollow

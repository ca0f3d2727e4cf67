/*
 * Loads four font faces at two sizes into an ImGui atlas and picks among them by height and style.
 * Load appends the sizes of each face in rising order, and For depends on that order when it takes
 * the first one tall enough.
 */
#include "platform/render/FontSet.h"

#include <imgui.h>

#include <fstream>

namespace hollow {
namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
// Latin with the Turkish letters, and general punctuation (dashes, quotes, ellipsis).
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x205E, 0};
// Keep these ascending, or For would return a larger font than needed.
constexpr float kFontSizes[] = {18, 36};

}  // namespace

void FontSet::Load(ImFontAtlas& atlas, const Unreadable& unreadable) {
  const struct {
    const char* file;
    bool bold, italic;
  } faces[] = {{"DejaVuSans.ttf", false, false},
               {"DejaVuSans-Bold.ttf", true, false},
               {"DejaVuSans-Oblique.ttf", false, true},
               {"DejaVuSans-BoldOblique.ttf", true, true}};
  for (const auto& face : faces) {
    std::string path = std::string(kFontFolder) + face.file;
    // ImGui asserts on a file it cannot open; ask first.
    if (!std::ifstream(path, std::ios::binary)) {
      if (unreadable) unreadable(path);
      continue;
    }
    // ImGui keeps the pointer to the glyph ranges until the atlas is built, so that array must
    // outlive this call.
    for (float size : kFontSizes)
      if (ImFont* f = atlas.AddFontFromFileTTF(path.c_str(), size, nullptr, kGlyphRanges))
        fonts_.push_back({size, face.bold, face.italic, f});
  }
  if (fonts_.empty()) fonts_.push_back({13, false, false, atlas.AddFontDefault()});
}

// With both sizes loaded, 18 gets the 18 pixel font, 20 gets 36, and 50 also gets 36 as the
// largest. A missing style falls back to regular, then to the first font loaded, and the result is
// null only when nothing is.
ImFont* FontSet::For(float pixels, bool bold, bool italic) const {
  auto pick = [&](bool b, bool i) -> ImFont* {
    ImFont* largest = nullptr;
    for (const Font& f : fonts_) {
      if (f.bold != b || f.italic != i) continue;
      if (f.pixels >= pixels) return f.font;
      largest = f.font;
    }
    return largest;
  };
  if (ImFont* f = pick(bold, italic)) return f;
  if (ImFont* f = pick(false, false)) return f;
  return fonts_.empty() ? nullptr : fonts_.front().font;
}

}  // namespace hollow

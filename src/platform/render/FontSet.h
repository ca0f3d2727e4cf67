#pragma once
// The faces the screen's texts are drawn in (DejaVu Sans: regular, bold, oblique, bold
// oblique), loaded into an ImGui font atlas at the sizes the painter picks from. The
// renderer draws with one; the screen check measures texts with another, so both see
// the same glyphs.

#include <functional>
#include <string>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace hollow {

class FontSet {
 public:
  /// Told the path of each face that cannot be read.
  using Unreadable = std::function<void(const std::string& path)>;

  /// Adds every face at every size to `atlas` (the caller builds it); the atlas's default
  /// font when no face can be read. The fonts live as long as the atlas.
  void Load(ImFontAtlas& atlas, const Unreadable& unreadable = {});
  /// The loaded font of that face nearest above `pixels` in height (the largest beyond
  /// that); the regular face when the bold or italic one could not be loaded. Load first.
  ImFont* For(float pixels, bool bold = false, bool italic = false) const;

 private:
  struct Font {
    float pixels;
    bool bold;
    bool italic;
    ImFont* font;
  };
  std::vector<Font> fonts_;
};

}  // namespace hollow

/*
 * Turns a label's text into runs of equal look in three passes: one cuts the string into plain
 * pieces and well-formed tags, one marks the tags that have a partner, and one walks the result
 * with a colour stack and bold and italic counters. Tokens are views into the caller's text, which
 * must stay alive during the parse; the returned runs own their text. Tags without a partner
 * change no look and come out as visible text.
 */
#include "platform/ui/RichText.h"

#include <array>
#include <optional>

namespace hollow {
namespace {

enum class TagKind { Color, Bold, Italic };

struct Token {
  std::string_view source;  // the bytes as written
  bool isTag = false;
  bool opens = false;
  TagKind kind = TagKind::Color;
  Color color;           // for an opening colour tag
  bool matched = false;  // has its partner; unmatched tags read as text
};

struct NamedColor {
  std::string_view name;
  Color color;
};

// The usual web colour values, so that "green" reads as the darker green labels expect.
constexpr float k128 = 128.0f / 255.0f;
const std::array<NamedColor, 11> kNamed = {{
    {"red", {1, 0, 0, 1}},
    {"green", {0, k128, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"white", {1, 1, 1, 1}},
    {"black", {0, 0, 0, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"grey", {k128, k128, k128, 1}},
    {"gray", {k128, k128, k128, 1}},
    {"orange", {1, 165.0f / 255.0f, 0, 1}},
}};

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The digit's value, or -1 for any other character; ParseTagColor relies on the negative result to
// reject a colour.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A tag starting at text[0] == '<'; nullopt when these bytes are not one of ours.
std::optional<Token> ReadTag(std::string_view text) {
  // The first '>' ends the candidate. In "a < b <i>" the first '<' gives " b <i", which is no tag;
  // Tokenise then steps one byte on and still finds "<i>".
  size_t close = text.find('>');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view inner = text.substr(1, close - 1);
  Token t;
  t.source = text.substr(0, close + 1);
  t.isTag = true;
  // The empty test keeps inner[0] valid for "<>", which then matches no name below and stays text.
  t.opens = inner.empty() || inner[0] != '/';
  std::string_view name = t.opens ? inner : inner.substr(1);
  if (name == "b") {
    t.kind = TagKind::Bold;
  } else if (name == "i") {
    t.kind = TagKind::Italic;
  } else if (name == "color" && !t.opens) {
    t.kind = TagKind::Color;
  } else if (t.opens && name.starts_with("color=") && ParseTagColor(name.substr(6), t.color)) {
    t.kind = TagKind::Color;
  } else {
    return std::nullopt;
  }
  return t;
}

// The tokens cover the text in order and without gaps, so their sources joined together give the
// input back.
std::vector<Token> Tokenise(std::string_view text) {
  std::vector<Token> tokens;
  size_t plainStart = 0;
  auto flushPlain = [&](size_t end) {
    // Empty pieces are skipped, as between two adjacent tags; this keeps every run non-empty.
    if (end > plainStart) tokens.push_back(Token{text.substr(plainStart, end - plainStart)});
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      if (auto tag = ReadTag(text.substr(i))) {
        flushPlain(i);
        i += tag->source.size();
        tokens.push_back(*tag);
        plainStart = i;
        continue;
      }
    }
    ++i;
  }
  flushPlain(text.size());
  return tokens;
}

// Each kind pairs with its own kind only, innermost first; the rest stay text.
void MatchTags(std::vector<Token>& tokens) {
  // One stack of token indexes per kind, indexed by the enum's value, so the size must grow with
  // TagKind. Separate stacks let pairs cross: in "<b><i></b></i>" both pairs match.
  std::array<std::vector<size_t>, 3> open;
  for (size_t i = 0; i < tokens.size(); ++i) {
    Token& t = tokens[i];
    if (!t.isTag) continue;
    auto& stack = open[static_cast<size_t>(t.kind)];
    if (t.opens) {
      stack.push_back(i);
    } else if (!stack.empty()) {
      tokens[stack.back()].matched = true;
      t.matched = true;
      stack.pop_back();
    }
  }
}

}  // namespace

// `out` is written only on success, so a caller's colour survives a value that cannot be read.
bool ParseTagColor(std::string_view value, Color& out) {
  if (!value.empty() && value[0] == '#') {
    std::string_view hex = value.substr(1);
    if (hex.size() != 6 && hex.size() != 8) return false;
    float channel[4] = {1, 1, 1, 1};
    // Six digits fill three channels and leave alpha at 1; eight fill all four. "#FF8000" gives
    // 255/255, 128/255 and 0.
    for (size_t c = 0; c < hex.size() / 2; ++c) {
      int hi = HexDigit(hex[2 * c]), lo = HexDigit(hex[2 * c + 1]);
      if (hi < 0 || lo < 0) return false;
      channel[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channel[0], channel[1], channel[2], channel[3]};
    return true;
  }
  for (const auto& named : kNamed) {
    if (EqualsIgnoringCase(value, named.name)) {
      out = named.color;
      return true;
    }
  }
  return false;
}

std::vector<RichTextRun> ParseRichText(std::string_view text, Color base) {
  std::vector<Token> tokens = Tokenise(text);
  MatchTags(tokens);
  std::vector<RichTextRun> runs;
  std::vector<Color> colors;
  int bold = 0, italic = 0;
  for (const Token& t : tokens) {
    if (t.isTag && t.matched) {
      int step = t.opens ? 1 : -1;
      switch (t.kind) {
        case TagKind::Bold:
          bold += step;
          break;
        case TagKind::Italic:
          italic += step;
          break;
        case TagKind::Color:
          if (t.opens) {
            colors.push_back(t.color);
          } else {
            // The stack cannot be empty here: a closing tag is matched only when an earlier
            // opening tag was, and that one pushed its colour.
            colors.pop_back();
          }
          break;
      }
      continue;
    }
    RichTextRun run{std::string(t.source), colors.empty() ? base : colors.back(), bold > 0,
                    italic > 0};
    // Pieces split by tags that changed nothing join up again: "a<b></b>c" gives one run, "ac".
    if (!runs.empty() && runs.back().color == run.color && runs.back().bold == run.bold &&
        runs.back().italic == run.italic) {
      runs.back().text += run.text;
    } else {
      runs.push_back(std::move(run));
    }
  }
  return runs;
}

}  // namespace hollow

/*
 * Checks how ParseRichText splits tagged text into runs, each with its own text, colour, bold and
 * italic. A table pairs inputs with the runs they must give, most of them parsed without a base
 * colour so that untagged text comes out white. Two further tests pass a base colour and feed in
 * random bytes. Between them they fix the central rule: a recognised tag that is properly paired
 * disappears into the style of a run, while anything else stays in the text as written.
 */
#include "platform/ui/RichText.h"

#include <gtest/gtest.h>

#include <random>

namespace hollow {
namespace {

const Color W = Color::White();
const Color R{1, 0, 0, 1};
// The name "green" is expected at half strength, 128 / 255, not as full green.
const Color G{0, 128.0f / 255, 0, 1};
const Color B{0, 0, 1, 1};

struct Case {
  const char* name;
  const char* text;
  std::vector<RichTextRun> runs;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// A failure then prints the short name instead of the raw fields.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class RichTextTable : public testing::TestWithParam<Case> {};

TEST_P(RichTextTable, ParsesIntoRuns) {
  const Case& c = GetParam();
  std::vector<RichTextRun> got = ParseRichText(c.text);
  // Must be fatal: the loop below indexes both vectors with one counter and would read past the
  // end of c.runs if more runs came back than expected.
  ASSERT_EQ(got.size(), c.runs.size()) << c.text;
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].text, c.runs[i].text);
    // The tolerance is finer than one 8-bit colour step (1 / 255 is about 0.0039), so a channel
    // that is off by one still fails.
    EXPECT_NEAR(got[i].color.r, c.runs[i].color.r, 1e-3);
    EXPECT_NEAR(got[i].color.g, c.runs[i].color.g, 1e-3);
    EXPECT_NEAR(got[i].color.b, c.runs[i].color.b, 1e-3);
    EXPECT_NEAR(got[i].color.a, c.runs[i].color.a, 1e-3);
    EXPECT_EQ(got[i].bold, c.runs[i].bold);
    EXPECT_EQ(got[i].italic, c.runs[i].italic);
  }
}

// Neighbouring pieces of equal style merge, which is why grey "a" and gray "b" give the single run
// "ab". Kinds of tag close independently: in "<b>a<color=red>b</b>c</color>" the bold ends at
// "</b>" while the red goes on to "c".
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextTable,
    testing::Values(
        Case{"Empty", "", {}}, Case{"Plain", "AylaEntered the Room", {{"AylaEntered the Room", W}}},
        Case{"NamedRed", "<color=red>İSİM GİR</color>", {{"İSİM GİR", R}}},
        Case{"NamedGreenIsWebGreen", "<color=green>READY</color>", {{"READY", G}}},
        Case{"NameInAnyCase", "<color=Blue>x</color>", {{"x", B}}},
        Case{"TextAround", "[<color=red>SERVER</color>]", {{"[", W}, {"SERVER", R}, {"]", W}}},
        Case{"GreyAndGray",
             "<color=grey>a</color><color=gray>b</color>",
             {{"ab", {128.0f / 255, 128.0f / 255, 128.0f / 255, 1}}}},
        Case{"Orange", "<color=orange>o</color>", {{"o", {1, 165.0f / 255, 0, 1}}}},
        Case{"HexRgb", "<color=#FF8000>x</color>", {{"x", {1, 128.0f / 255, 0, 1}}}},
        Case{"HexRgbaLowerCase", "<color=#00ff0080>x</color>", {{"x", {0, 1, 0, 128.0f / 255}}}},
        Case{"Nested",
             "<color=red>a<color=blue>b</color>c</color>d",
             {{"a", R}, {"b", B}, {"c", R}, {"d", W}}},
        Case{"BoldAndItalic",
             "<b>x<i>y</i></b>z",
             {{"x", W, true, false}, {"y", W, true, true}, {"z", W}}},
        Case{"OverlappingKinds",
             "<b>a<color=red>b</b>c</color>",
             {{"a", W, true}, {"b", R, true}, {"c", R}}},
        Case{"UnknownTagIsText", "<size=20>big</size>", {{"<size=20>big</size>", W}}},
        Case{"UnclosedTagIsText", "<color=red>no end", {{"<color=red>no end", W}}},
        Case{"OnlyTheUnclosedOneIsText",
             "<color=red><color=blue>x</color>",
             {{"<color=red>", W}, {"x", B}}},
        Case{"StrayCloseIsText", "a</color>b</b>", {{"a</color>b</b>", W}}},
        Case{"BadHexIsText", "<color=#12345>x</color>", {{"<color=#12345>x</color>", W}}},
        Case{"NotHexIsText", "<color=#GGGGGG>x</color>", {{"<color=#GGGGGG>x</color>", W}}},
        Case{"UnknownNameIsText", "<color=teal>x</color>", {{"<color=teal>x</color>", W}}},
        Case{"EmptyValueIsText", "<color=>x</color>", {{"<color=>x</color>", W}}},
        Case{"AngleBracketsAlone", "a < b > c <<b>>d</b>", {{"a < b > c <", W}, {">d", W, true}}},
        Case{"UnfinishedTag", "x <color=red", {{"x <color=red", W}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(RichTextTest, UntaggedTextTakesTheBaseColour) {
  Color base{0.2f, 0.3f, 0.4f, 1};
  auto runs = ParseRichText("a<color=red>b</color>", base);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].color, base);
  EXPECT_EQ(runs[1].color, R);
}

// Whatever the bytes, nothing is lost or invented outside the tags that were taken.
TEST(RichTextTest, GarbageKeepsEveryByteOutsideRecognisedTags) {
  // The standard fixes the output of mt19937 for a given seed, so a failing string comes back on
  // the next run.
  std::mt19937 rng(7);
  // Made of the characters that tags are built from, so that real and broken tags turn up.
  // Characters are drawn byte by byte, so the two bytes of é can also appear apart.
  const std::string alphabet = "<>/=#bicolr0123456789abcdefABCDEF \xC3\xA9\xFF";
  for (int n = 0; n < 2000; ++n) {
    std::string text;
    size_t len = rng() % 40;
    for (size_t i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
    auto runs = ParseRichText(text);
    std::string joined;
    for (const auto& run : runs) {
      EXPECT_FALSE(run.text.empty()) << text;
      joined += run.text;
    }
    EXPECT_LE(joined.size(), text.size()) << text;
    // Without an opening tag nothing can be paired, so even closing tags must survive and the runs
    // must join up to the exact input.
    if (text.find("<b>") == std::string::npos && text.find("<i>") == std::string::npos &&
        text.find("<color=") == std::string::npos) {
      EXPECT_EQ(joined, text);
    }
  }
}

}  // namespace
}  // namespace hollow

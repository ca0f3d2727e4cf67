/*
 * Drives Input directly, with no widgets: PushText checks and queues text, and BeginFrame turns
 * what is queued into the text of that frame, replacing the last one's.
 */
#include <gtest/gtest.h>

#include "platform/engine/Input.h"

namespace hollow {
namespace {

TEST(TextEntryTest, TextOfAFrameAddsUpInOrderAndIsGoneTheNextFrame) {
  Input in;
  EXPECT_TRUE(in.PushText("ab"));
  EXPECT_TRUE(in.PushText(""));
  // A two-byte and a four-byte character, showing that valid sequences of different lengths pass
  // through unchanged.
  EXPECT_TRUE(in.PushText("ç\xF0\x9F\x98\x80"));
  EXPECT_EQ(in.textInput(), "") << "text waits for BeginFrame";
  in.BeginFrame();
  EXPECT_EQ(in.textInput(), "abç\xF0\x9F\x98\x80");
  in.BeginFrame();
  EXPECT_EQ(in.textInput(), "");
}

TEST(TextEntryTest, TextThatIsNotUtf8IsRefused) {
  const char* bad[] = {
      "\xFF",              // never a UTF-8 byte
      "a\xC3",             // cut short
      "\xC3\x28",          // not a continuation
      "\xC0\xAF",          // overlong
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
  };
  Input in;
  for (const char* text : bad) EXPECT_FALSE(in.PushText(text)) << testing::PrintToString(text);
  // A refused string leaves nothing behind, not even the valid "a" before the cut-off byte: the
  // frame holds "ok" alone.
  EXPECT_TRUE(in.PushText("ok"));
  in.BeginFrame();
  EXPECT_EQ(in.textInput(), "ok");
}

}  // namespace
}  // namespace hollow

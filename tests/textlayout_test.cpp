// Word-wrapped text layout: line ends, breaks at spaces, words wider than the rectangle.
#include <gtest/gtest.h>

#include "platform/TextLayout.h"

using namespace vcl;

namespace {
// Every byte is 10 px wide.
int TenEach(std::string_view s) { return static_cast<int>(s.size()) * 10; }

TEST(WrapLines, Cases) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string_view> lines;
  };
  const Case cases[] = {
      {"abc", 100, {"abc"}},
      {"ab\r\ncd", 100, {"ab", "cd"}},
      {"ab\r\n\r\ncd", 100, {"ab", "", "cd"}},
      {"ab\ncd", 100, {"ab", "cd"}},
      {"", 100, {""}},
      {"aaa bbb ccc", 70, {"aaa bbb", "ccc"}},           // breaks at the last space that fits
      {"aaa bbb ccc", 110, {"aaa bbb ccc"}},             // exactly fits: no break
      {"aaa bbb ccc", 100, {"aaa bbb", "ccc"}},          // 110 > 100
      {"aaa  bbb", 50, {"aaa", "bbb"}},                  // the spaces at a break are dropped
      {" aa bb", 50, {" aa", "bb"}},                     // a leading space belongs to the first word
      {"abcdefghij kl", 50, {"abcdefghij", "kl"}},       // a word too wide stays whole
      {"aa bb cc dd", 50, {"aa bb", "cc dd"}},
      {"aa bb\r\ncc dd ee", 50, {"aa bb", "cc dd", "ee"}},
      {"aa ", 20, {"aa"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" in " << c.width);
    EXPECT_EQ(WrapLines(c.text, c.width, TenEach), c.lines);
  }
}
}  // namespace

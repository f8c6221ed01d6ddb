// A message's blanks filled in: each "%s" by the next argument, in order, whatever the language.
#include <gtest/gtest.h>

#include "platform/Messages.h"

using vcl::FillIn;

TEST(FillIn, EachBlankTakesTheNextArgumentInOrder) {
  EXPECT_EQ(FillIn("cannot open the font %s: %s; reinstall it", {"a.ttf", "bad table"}),
            "cannot open the font a.ttf: bad table; reinstall it");
  EXPECT_EQ(FillIn("フォント %s を開けません: %s。", {"a.ttf", "bad table"}), "フォント a.ttf を開けません: bad table。");
  // An argument that itself holds "%s" is put in as it is, not filled again.
  EXPECT_EQ(FillIn("(%s) and %s", {"%s", "x"}), "(%s) and x");
  // A blank without an argument stays; an argument without a blank is left out; a lone % stays.
  EXPECT_EQ(FillIn("%s and %s", {"one"}), "one and %s");
  EXPECT_EQ(FillIn("no blank", {"unused"}), "no blank");
  EXPECT_EQ(FillIn("100% sure, %", {}), "100% sure, %");
}

// The score line's formatter: the conversions it has, at their limits, and a refusal of the rest.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>

#include "platform/SysUtils.h"

using vcl::Format;

TEST(Format, WritesTheConversionsItHasAtTheirLimits) {
  EXPECT_EQ(Format("Score: %d Miss: %d", 0, 0), "Score: 0 Miss: 0");
  EXPECT_EQ(Format("Score: %d Miss: %d", 1012, 37), "Score: 1012 Miss: 37");
  EXPECT_EQ(Format("%d %i", INT_MIN, INT_MAX), "-2147483648 2147483647");
  EXPECT_EQ(Format("%u", UINT_MAX), "4294967295");
  EXPECT_EQ(Format("[%s|%s|%c]", "ab", "", 'x'), "[ab||x]");
  EXPECT_EQ(Format("%s", "Score: %d"), "Score: %d");  // an argument is not a format
  EXPECT_EQ(Format("100%%"), "100%");
}

TEST(Format, RefusesWhatItCannotWrite) {
  EXPECT_THROW(Format("%f", 1.5), std::invalid_argument);
  EXPECT_THROW(Format("%5d", 1), std::invalid_argument);
  const std::string trailing = "50%";  // a format the compiler's check cannot see
  EXPECT_THROW(Format(trailing.c_str(), 0), std::invalid_argument);
}

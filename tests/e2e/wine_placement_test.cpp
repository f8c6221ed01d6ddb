// The Windows build under Wine at 100 % on a 1024 x 700 screen, lower than the window needs at
// (192, 114): it moves up just so far that its frame ends at the screen's bottom edge, and stays
// where it is across. No window manager: openbox would move a window that does not fit by itself.
#include <gtest/gtest.h>

#include "Expectations.h"
#include "WineSession.h"

namespace {
[[maybe_unused]] auto* const wineSession = ::testing::AddGlobalTestEnvironment(new WineSession);

TEST(OnAScreenTooLowForTheWindow, ItMovesUpOnlyAsFarAsItMustToBeWhole) {
  auto game = StartWineGame();
  ASSERT_TRUE(game) << "no window";
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(SharedServer().Connection(), game->Handle(), &a));
  EXPECT_EQ(std::make_pair(a.width, a.height), std::make_pair(800, 600));
  // A Windows frame is a few pixels wide at the sides and bottom at 100 %.
  const auto [cx, cy] = game->ClientOrigin();
  EXPECT_GE(cx, 192) << "moved across";
  EXPECT_LE(cx, 192 + 10) << "moved across";
  EXPECT_LE(cy + 600, 700) << "the field's bottom is off the screen";
  EXPECT_GE(cy + 600, 700 - 10) << "moved up further than it must";
  ExpectCleanExit(*game);
}
}  // namespace

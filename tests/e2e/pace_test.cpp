// The Linux build's pace, timed from the real program's picture as a player sees it: targets age
// 64 ticks a second, and frames come at most every 0.1 s.
#include <gtest/gtest.h>

#include "Expectations.h"
#include "GameShots.h"
#include "ScoreLine.h"

namespace {
[[maybe_unused]] auto* const textDrawing = ::testing::AddGlobalTestEnvironment(new TextDrawingOnTheSharedServer);

TEST(FrameLoop, TargetsAge64TicksASecondInAtMostTenFrames) {
  Game game;
  ASSERT_TRUE(game.WaitForWindow()) << game.WhyNoWindow();
  ExpectTargetsAge64TicksASecondInAtMostTenFrames(game);
  ExpectCleanExit(game);
}
}  // namespace

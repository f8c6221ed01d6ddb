// The Linux build's pace, timed from the real program's picture as a player sees it: targets age
// 64 ticks a second, and frames come at most every 0.1 s.
#include <gtest/gtest.h>

#include <iostream>

#include "Expectations.h"
#include "GameShots.h"
#include "ScoreLine.h"

namespace {
[[maybe_unused]] auto* const textDrawing = ::testing::AddGlobalTestEnvironment(new TextDrawingOnTheSharedServer);

// A target's grey is its age in ticks: over three seconds it must brighten by 64 +- 3 a second.
// Frames come at most every 0.1 s, about nine a second at 64 ticks (the first pass at least 0.1 s
// after a frame draws): more than ten would be a frame drawn early; fewer than five, a loop that
// falls behind.
TEST(FrameLoop, TargetsAge64TicksASecondInAtMostTenFrames) {
  Game game;
  ASSERT_TRUE(game.WaitForWindow()) << game.StdErr();
  std::string message;
  const auto pace = PaceFromAging(game, message);
  ASSERT_TRUE(pace) << message;
  EXPECT_NEAR(pace->ticksPerSecond, 64.0, 3.0) << message;
  EXPECT_LE(pace->framesPerSecond, 10.0) << message;
  EXPECT_GE(pace->framesPerSecond, 5.0) << message;
  std::cout << "pace: " << message << "\n";
  ExpectCleanExit(game);
}
}  // namespace

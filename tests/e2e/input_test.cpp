// No press is ever lost, however fast they come and whatever the pointer does in between.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "GameShots.h"
#include "ScoreLine.h"

namespace {
using namespace std::chrono_literals;

long Shots(const ScoreLine& line) { return line.score / 1000 + line.score % 1000 + line.miss; }

// Waits until the game has counted `expected` shots (or a minute has passed), then reads once more
// after another frame or two, so that shots counted twice would show too.
std::optional<ScoreLine> LineAfter(const Game& game, long expected) {
  std::optional<ScoreLine> line;
  WaitUntil([&] { return (line = ReadScoreLine(game.Shoot())) && Shots(*line) >= expected; }, 60s);
  const auto frames = [&] { return game.Shoot().rgb; };
  const auto before = frames();
  WaitUntil([&] { return frames() != before; }, 2s);  // the next frame
  return ReadScoreLine(game.Shoot());
}

TEST(NoLostPress, EveryPressIsOneShot) {
  Game game;
  ASSERT_TRUE(game.WaitForWindow()) << game.WhyNoWindow();
  std::vector<Point> fixed(1000, Point{400, 300});
  game.PressBurst(fixed, 0);
  std::mt19937 random(1300);
  std::vector<Point> scattered;
  for (int i = 0; i < 300; ++i)
    scattered.push_back({std::uniform_int_distribution(0, 799)(random), std::uniform_int_distribution(0, 599)(random)});
  game.PressBurst(scattered, 20);  // a flood of pointer motion between presses
  const auto line = LineAfter(game, 1300);
  ASSERT_TRUE(line);
  EXPECT_EQ(Shots(*line), 1300) << "score " << line->score << " miss " << line->miss;
  game.RequestClose();
  EXPECT_EQ(game.WaitExit(ExitLimit).code, 0);
}
}  // namespace

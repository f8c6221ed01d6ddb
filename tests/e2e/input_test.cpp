// No press is ever lost, however fast they come and whatever the pointer does in between.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "GameShots.h"
#include "ScoreLine.h"

namespace {
using namespace std::chrono_literals;

// Waits until the score line stops changing and returns it.
std::optional<ScoreLine> SettledLine(const Game& game) {
  std::optional<ScoreLine> last;
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(300ms);
    const auto now = ReadScoreLine(game.Shoot());
    if (now && last && *now == *last) return now;
    last = now;
  }
  return std::nullopt;
}

TEST(NoLostPress, EveryPressIsOneShot) {
  Game game;
  ASSERT_TRUE(game.WaitForWindow());
  std::vector<Point> fixed(1000, Point{400, 300});
  game.PressBurst(fixed, 0);
  std::mt19937 random(1300);
  std::vector<Point> scattered;
  for (int i = 0; i < 300; ++i)
    scattered.push_back({std::uniform_int_distribution(0, 799)(random), std::uniform_int_distribution(0, 599)(random)});
  game.PressBurst(scattered, 20);  // a flood of pointer motion between presses
  const auto line = SettledLine(game);
  ASSERT_TRUE(line);
  const long bonusHits = line->score / 1000, normalHits = line->score % 1000;
  EXPECT_EQ(normalHits + bonusHits + line->miss, 1300) << "score " << line->score << " miss " << line->miss;
  game.RequestClose();
  EXPECT_EQ(game.WaitExit(3s).code, 0);
}
}  // namespace

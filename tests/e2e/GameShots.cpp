/*
 * Turns pictures of the game into values a test can act on: a point to press, a clear point, a
 * grey level, a box of red and a measured pace. TargetToShoot, EmptyPoint, BrightestGrey and
 * RedBox each scan one Screenshot and keep nothing between calls. WaitForTarget and PaceFromAging
 * poll instead, handing fresh screenshots from the Game to one of those scans, so the game's
 * window must have been found first.
 */
#include "GameShots.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

// The level with the most pixels wins. At a tie the lowest one does, as the map runs upwards and
// only a larger count replaces it: 300 pixels at 40 and 300 at 90 give 40.
std::optional<Point> TargetToShoot(const Screenshot& shot, int least, int most) {
  std::map<int, int> count;            // grey level -> pixels
  std::map<int, Point> leftmost;       // grey level -> its leftmost pixel
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const std::uint32_t p = shot.At(x, y);
      if (InScoreLine(x, y) || !Grey(p, least) || static_cast<int>(p & 0xFF) > most) continue;
      const int level = p & 0xFF;
      // The count is tested first because leftmost[level] starts as {0, 0}, and no x is below 0.
      if (++count[level] == 1 || x < leftmost[level].first) leftmost[level] = {x, y};
    }
  }
  int best = -1, pixels = 0;
  for (const auto& [level, n] : count)
    if (n > pixels) best = level, pixels = n;
  // Also catches a picture with no fitting grey, before best, still -1, is used as a key.
  if (pixels < 100) return std::nullopt;
  const auto [x, y] = leftmost[best];
  return Point{x + 6, y};
}

std::optional<Point> WaitForTarget(const Game& game, int least, int most) {
  for (int i = 0; i < 60; ++i) {
    if (const auto p = TargetToShoot(game.Shoot(), least, most)) return p;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

std::optional<Point> EmptyPoint(const Screenshot& shot) {
  std::vector<Point> lit;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (shot.At(x, y) != 0) lit.push_back({x, y});
  for (int y = 20; y < 600; y += 37) {
    for (int x = 5; x < 800; x += 41) {
      bool clear = true;
      for (const auto& [lx, ly] : lit) {
        if (std::abs(lx - x) <= 110 && std::abs(ly - y) <= 135) {
          clear = false;
          break;
        }
      }
      if (clear) return Point{x, y};
    }
  }
  return std::nullopt;
}

int BrightestGrey(const Screenshot& shot) {
  int brightest = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x)
      if (!InScoreLine(x, y) && Grey(shot.At(x, y))) brightest = std::max(brightest, static_cast<int>(shot.At(x, y) & 0xFF));
  return brightest;
}

std::optional<std::array<int, 4>> RedBox(const Screenshot& shot) {
  // Right and bottom lie one past the last red pixel: a lone one at (10, 20) gives {10, 20, 11,
  // 21}.
  std::array<int, 4> box{INT_MAX, INT_MAX, -1, -1};
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.At(x, y) != 0xFF0000) continue;
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
    }
  }
  if (box[2] < 0) return std::nullopt;
  return box;
}

std::optional<Pace> PaceFromAging(const Game& game, std::string& message) {
  using Clock = std::chrono::steady_clock;
  using namespace std::chrono_literals;
  std::vector<std::pair<Clock::time_point, int>> changes;
  // From a young target on, so that it brightens for the whole time: on a slow start the first
  // target may already be nearly white.
  int last = 0;
  if (!WaitUntil([&] { return (last = BrightestGrey(game.Shoot())) >= 8 && last < 60; }, 10s)) {
    message = "no young target";
    return std::nullopt;
  }
  const auto end = Clock::now() + 3500ms;
  while (Clock::now() < end && last < 235) {
    const int grey = BrightestGrey(game.Shoot());
    if (grey != last && grey >= 8) changes.emplace_back(Clock::now(), grey);
    last = grey;
  }
  // The first and last rises of one target (a new target would start dark again).
  std::size_t first = 0;
  // Each drop restarts the run: greys 50, 51, 12, 13 leave first at 2, the 12.
  for (std::size_t i = 1; i < changes.size(); ++i)
    if (changes[i].second < changes[i - 1].second) first = i;
  // Ten readings are needed from first on; this also turns away an empty list before back() is
  // called.
  if (changes.size() < first + 10) {
    message = "the target did not brighten";
    return std::nullopt;
  }
  const auto& [t0, g0] = changes[first];
  const auto& [t1, g1] = changes.back();
  const double seconds = std::chrono::duration<double>(t1 - t0).count();
  const std::size_t frames = changes.size() - 1 - first;  // frames drawn after the first one timed
  message = std::to_string(g1 - g0) + " levels and " + std::to_string(frames) + " frames in " +
            std::to_string(seconds) + " s";
  if (seconds <= 1.5) return std::nullopt;
  return Pace{(g1 - g0) / seconds, static_cast<double>(frames) / seconds};
}

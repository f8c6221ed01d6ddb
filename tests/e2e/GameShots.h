// What a player sees in a screenshot: where the targets are, where nothing is.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <utility>

#include "XSession.h"

using Point = std::pair<int, int>;

// True for the grey of a normal target at level at least `least`.
inline bool Grey(std::uint32_t rgb, int least = 1) {
  const int r = static_cast<int>(rgb >> 16), g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r == g && g == b && r >= least;
}
inline bool InScoreLine(int x, int y) { return y < 16 && x < 260; }

// A point inside the hit box of a visible normal target whose grey lies in [least, most]:
// just right of the leftmost pixel of the most visible such target's colour, which is the
// left end of its second or third line, a few pixels from the box's left edge.
std::optional<Point> TargetToShoot(const Screenshot& shot, int least = 24, int most = 200);
// Waits up to three seconds for such a target; nullopt if none shows.
std::optional<Point> WaitForTarget(const Game& game, int least = 24, int most = 200);
// A point that no target's box can hold: far from every lit pixel.
std::optional<Point> EmptyPoint(const Screenshot& shot);
// The brightest grey on the field outside the score line.
int BrightestGrey(const Screenshot& shot);
// The game's pace as its picture shows it, from screenshots taken as fast as the server gives
// them over some 3 s while a young target brightens: ticks a second, as it ages one grey level a
// tick, each grey timed when it first shows; frames a second, as its grey changes only when a
// frame is drawn. nullopt when no target was young long enough (the message says what went wrong).
struct Pace {
  double ticksPerSecond = 0, framesPerSecond = 0;
};
std::optional<Pace> PaceFromAging(const Game& game, std::string& message);
// Bounding box (left, top, right, bottom) of the pure red pixels; nullopt when there are none.
std::optional<std::array<int, 4>> RedBox(const Screenshot& shot);

// How far the bonus slides in `elapsed`, at most: two pixels a tick at most 64 ticks a second (the
// game never ticks faster to catch up).
inline int BonusTravel(std::chrono::steady_clock::duration elapsed) {
  return static_cast<int>(128.0 * std::chrono::duration<double>(elapsed).count());
}
// How far right of the left edge it can be `elapsed` after it came in there, with a few pixels for
// its ink and a tick's rounding: a test that finds it late on a busy machine finds it further
// right, but never beyond this.
inline int BonusReach(std::chrono::steady_clock::duration elapsed) { return BonusTravel(elapsed) + 16; }

// Checks that several end-to-end suites make of the game, whichever build it is.
#pragma once

#include <gtest/gtest.h>

#include <X11/extensions/Xfixes.h>
#include <signal.h>

#include <functional>
#include <iostream>
#include <set>
#include <string>

#include "../ReticleTable.h"
#include "GameShots.h"
#include "ScoreLine.h"
#include "XSession.h"

// Before a test program's first test: text drawing, to read the score line with, and the shared
// X server.
class TextDrawingOnTheSharedServer : public ::testing::Environment {
public:
  void SetUp() override {
    StartTextDrawing();
    SharedServer();
  }
};

// Ends the game as the session's end or a compositor's close does (SIGTERM): at once, status 0.
inline void ExpectEndsOnSigterm(Game& game) {
  kill(game.Pid(), SIGTERM);
  const ExitStatus s = game.WaitExit(ExitLimit);
  EXPECT_TRUE(s.exited);
  EXPECT_EQ(s.code, 0) << game.StdErr();
}

// Closes the game as a window manager does; it must end by itself, with status 0.
inline void ExpectCleanExit(Game& game) {
  game.RequestClose();
  const ExitStatus s = game.WaitExit(ExitLimit);
  EXPECT_TRUE(s.exited);
  EXPECT_EQ(s.code, 0) << game.StdErr();
  EXPECT_EQ(s.signal, 0);
}

// With the pointer over the field, the server shows the reticle: 32 x 32 with its hotspot at
// (15, 15) on the cross, green exactly where the design has it and clear everywhere else; on a
// screen at a whole scale factor, each of its pixels that many pixels square, the hotspot the
// top-left one of its square.
inline void ExpectReticleOverTheField(const Game& game, int factor = 1) {
  Display* dpy = SharedServer().Connection();
  const int size = 32 * factor, hot = 15 * factor;
  game.MovePointer(400 * factor, 300 * factor);
  XFixesCursorImage* cursor = nullptr;
  WaitUntil([&] {  // the server shows the window's cursor once the pointer is over it
    if (cursor) XFree(cursor);
    cursor = XFixesGetCursorImage(dpy);
    return cursor && cursor->width == size && cursor->xhot == hot;
  }, std::chrono::seconds(5));
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->width, size);
  EXPECT_EQ(cursor->height, size);
  EXPECT_EQ(cursor->xhot, hot);
  EXPECT_EQ(cursor->yhot, hot);
  int wrong = 0;
  if (cursor->width == size && cursor->height == size) {
    for (int row = 0; row < size; ++row) {
      for (int col = 0; col < size; ++col) {
        const unsigned long argb = cursor->pixels[row * size + col] & 0xFFFFFFFF;
        if (ReticleIsGreen(row / factor, col / factor) ? argb != 0xFF00FF00 : (argb >> 24) != 0) ++wrong;
      }
    }
    EXPECT_EQ(cursor->pixels[hot * size + hot] & 0xFFFFFFFF, 0xFF00FF00u);  // the hotspot is on the cross
    EXPECT_EQ((cursor->pixels[0] >> 24) & 0xFF, 0u);
  }
  EXPECT_EQ(wrong, 0);
  XFree(cursor);
}

// A target's grey is its age in ticks: over some three seconds it must brighten by 64 +- 3 a
// second. Frames come at most every 0.1 s, about nine a second at 64 ticks (the first pass at
// least 0.1 s after a frame draws): more than ten would be a frame drawn early; fewer than five, a
// loop that falls behind.
inline void ExpectTargetsAge64TicksASecondInAtMostTenFrames(const Game& game) {
  std::string message;
  const auto pace = PaceFromAging(game, message);
  ASSERT_TRUE(pace) << message;
  EXPECT_NEAR(pace->ticksPerSecond, 64.0, 3.0) << message;
  EXPECT_LE(pace->framesPerSecond, 10.0) << message;
  EXPECT_GE(pace->framesPerSecond, 5.0) << message;
  std::cout << "pace: " << message << "\n";
}

// Hits the visible figures one by one, each shot a point, until the red bonus shows: it comes in
// at the left edge, along the top, some time after the tenth point, and slides right along it.
inline void ExpectTenthPointBringsTheBonusAlongTheTop(const Game& game) {
  using namespace std::chrono_literals;
  const auto shoot = [&] { return game.Shoot(); };
  std::optional<std::array<int, 4>> red;
  std::optional<std::chrono::steady_clock::time_point> tenth;  // the press that made the tenth point
  std::chrono::steady_clock::time_point seen;
  long score = 0;
  for (int shot = 0; shot < 60 && !red; ++shot) {
    const auto at = WaitForTarget(game);
    ASSERT_TRUE(at) << "no visible target";
    if (shot == 9) tenth = std::chrono::steady_clock::now();
    game.Press(at->first, at->second);
    ASSERT_EQ(WaitForScoreLine(shoot, {shot + 1, 0}), (ScoreLine{shot + 1, 0}));
    red = RedBox(game.Shoot());
    seen = std::chrono::steady_clock::now();
    score = shot + 1;
  }
  ASSERT_TRUE(red) << "no red figure after 60 shots";
  ASSERT_TRUE(tenth);
  EXPECT_GE(score, 10) << "the bonus came before the tenth point";
  EXPECT_LE((*red)[0], BonusReach(seen - *tenth)) << "the bonus did not come in at the left edge";
  EXPECT_LT((*red)[1], 20);
  std::optional<std::array<int, 4>> moved;
  EXPECT_TRUE(WaitUntil([&] { return (moved = RedBox(game.Shoot())) && (*moved)[0] > (*red)[0] + 60; }, 5s))
      << "the bonus does not slide right";
  ASSERT_TRUE(moved);
  EXPECT_EQ((*moved)[1], (*red)[1]) << "the bonus left the top edge";
}

// Colours of a picture that are none of a frame's: black, a grey (white among them), red.
inline std::set<std::uint32_t> ForeignColours(const Screenshot& shot) {
  std::set<std::uint32_t> odd;
  for (const std::uint32_t p : shot.rgb)
    if (!Grey(p, 0) && p != 0xFF0000) odd.insert(p);
  return odd;
}

// The field drawn at a whole scale factor, as the player's desktop shows it. shoot: the field's
// device pixels; press: a press at device pixel (x, y) of the field; shows: whether the score line
// reads that text at the scale. Once a figure is well visible, the picture holds no colour a
// frame does not (nothing smoothed or blended); a press on the last device pixel of a figure's
// field pixel, which maps back to it only by the scale, is a hit; one on the field's last device
// pixel, beyond every figure's box, a miss.
inline void ExpectScaledFieldExactAndPressesMappedBack(const std::function<Screenshot()>& shoot,
                                                       const std::function<void(int, int)>& press,
                                                       const std::function<bool(const std::string&)>& shows,
                                                       int factor) {
  using namespace std::chrono_literals;
  EXPECT_TRUE(WaitUntil([&] { return shows("Score: 0 Miss: 0"); }, 5s)) << "not the score line at the scale";
  ASSERT_TRUE(WaitUntil([&] { return BrightestGrey(FieldPixels(shoot(), factor)) > 60; }, 10s)) << "no figure";
  EXPECT_EQ(ForeignColours(shoot()), std::set<std::uint32_t>{}) << "smoothed or blended pixels";
  const auto at = TargetToShoot(FieldPixels(shoot(), factor));
  ASSERT_TRUE(at) << "no visible figure";
  press(factor * at->first + factor - 1, factor * at->second + factor - 1);
  EXPECT_TRUE(WaitUntil([&] { return shows("Score: 1 Miss: 0"); }, 5s)) << "not a hit";
  press(800 * factor - 1, 600 * factor - 1);
  EXPECT_TRUE(WaitUntil([&] { return shows("Score: 1 Miss: 1"); }, 5s)) << "not a miss";
}

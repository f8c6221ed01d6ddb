// The native Wayland window on a 1920 x 1080 output at 200 % and at 175 %, too low for the field
// at the output's scale: the window is fitted to what the output has room for, title bar
// included, the whole field shows, and presses land where the player aims. Under stacking
// compositors (weston, KWin) and a tiling one (sway), each nested in the X server, whose pointer
// is theirs.
#include <gtest/gtest.h>

#include <cmath>

#include "Desktop.h"
#include "Expectations.h"
#include "GameShots.h"
#include "ScoreLine.h"

namespace {
using namespace std::chrono_literals;

[[maybe_unused]] auto* const textDrawing = ::testing::AddGlobalTestEnvironment(new TextDrawingOnTheSharedServer);

// The field as drawn at device scale `scale` (shoot: its device pixels; press: at a device pixel
// of it): the score line in the face at that size, then a press on a figure is a hit and one on
// the field's last device pixel, beyond every figure, a miss.
void ExpectWholeFieldAndPressesWhereAimed(const std::function<Screenshot()>& shoot,
                                          const std::function<void(int, int)>& press, double scale) {
  const auto shows = [&](const std::string& text) { return ScaledMismatches(shoot(), text, scale) == 0; };
  EXPECT_TRUE(WaitUntil([&] { return shows("Score: 0 Miss: 0"); }, 5s)) << "not the score line at " << scale;
  std::optional<Point> at;
  ASSERT_TRUE(WaitUntil([&] { return (at = TargetToShoot(shoot(), 40)).has_value(); }, 10s)) << "no visible figure";
  press(at->first, at->second);
  EXPECT_TRUE(WaitUntil([&] { return shows("Score: 1 Miss: 0"); }, 5s)) << "not a hit at " << at->first << ", " << at->second;
  const Screenshot field = shoot();
  press(field.width - 1, field.height - 1);
  EXPECT_TRUE(WaitUntil([&] { return shows("Score: 1 Miss: 1"); }, 5s)) << "not a miss";
}

// sway 1.7 composites a window on an output of a fractional scale through pixman's filter even
// where its buffer has the output's exact scale, which moves some of the picture's pixels by a
// level or two: those are taken back to the black or white they were drawn.
Screenshot Settled(Screenshot shot) {
  for (std::uint32_t& p : shot.rgb) {
    const int r = static_cast<int>(p >> 16), g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (r == g && g == b && r <= 3) p = 0;
    if (r == g && g == b && r >= 252) p = 0xFFFFFF;
  }
  return shot;
}

// sway's output at each scale: the window floats in the field's shape, wholly on the output with
// its title bar, drawn at its logical width times the scale over 800.
class OnSwayTooLowForTheScale : public ::testing::TestWithParam<double> {};

TEST_P(OnSwayTooLowForTheScale, TheWindowFitsWithItsTitleBarAndPressesLandWhereAimed) {
  const double scale = GetParam();
  TilingCompositor sway(TilingCompositor::Nested{1920, 1080, scale});
  Game game(sway.ClientEnv());
  // Where sway has the window once it has settled: the same place twice, a frame apart.
  std::optional<TilingCompositor::Placement> window, before;
  ASSERT_TRUE(WaitUntil([&] {
    before = window;
    window = sway.GameWindow();
    return window && before && window->width > 0 && window->x == before->x && window->y == before->y &&
           window->width == before->width;
  }, 10s)) << game.StdErr();
  EXPECT_TRUE(window->floating);
  EXPECT_LT(window->width, 800) << "the field's own size does not fit";
  EXPECT_EQ(window->width * 3, window->height * 4) << "the field's shape";
  EXPECT_GE(window->frameTop, 0) << "the title bar is off the top";
  EXPECT_GE(window->width * scale, 800) << "drawn below one device pixel per field pixel";
  const int width = static_cast<int>(std::lround(window->width * scale)), height = static_cast<int>(std::lround(window->height * scale));
  const int left = static_cast<int>(std::lround(window->x * scale)), windowTop = static_cast<int>(std::lround(window->y * scale));
  // The field's top: where its score line reads, at or below the window's top as sway reports
  // it (sway 1.7 gives the field's place, sway 1.10 was seen giving a place a title bar higher).
  sway.ParkPointer();
  int top = -1;
  ASSERT_TRUE(WaitUntil([&] {
    const Screenshot shot = Settled(sway.Shoot("X11-1"));
    for (int below = 0; below <= 40 * scale; ++below)
      if (ScaledMismatches(CropArea(shot, {left, windowTop + below}, width, static_cast<int>(24 * scale)), "Score: 0 Miss: 0",
                           width / 800.0) == 0) {
        top = windowTop + below;
        return true;
      }
    return false;
  }, 5s)) << "no score line at or below the window's top";
  EXPECT_GT(top, window->frameTop * scale) << "the field is not below the title bar";
  EXPECT_GE(left, 0);
  EXPECT_LE(left + width, 1920);
  EXPECT_LE(top + height, 1080) << "the field's bottom is off the screen";
  ExpectWholeFieldAndPressesWhereAimed(
      [&] { return Settled(CropArea(sway.Shoot("X11-1"), {left, top}, width, height)); },
      [&](int x, int y) {
        sway.Press(left + x, top + y);
        sway.ParkPointer();  // its reticle off the score line
      },
      width / 800.0);
  ExpectEndsOnSigterm(game);
}

INSTANTIATE_TEST_SUITE_P(At200And175Percent, OnSwayTooLowForTheScale, ::testing::Values(2.0, 1.75),
                         [](const auto& info) { return info.param == 2.0 ? "Scale200" : "Scale175"; });

// weston at 200 % on 1920 x 1080 (960 x 540 logical, its 32-pixel panel at the top): with the
// README's margin the window is 592 x 444 logical pixels, the field drawn at 1.48, below the
// panel. (weston 10 places a window's title bar as it likes, over the panel's bottom too, though
// the window with it would fit below.)
TEST(OnWestonTooLowForTheScale, TheWindowFitsBelowThePanelAndPressesLandWhereAimed) {
  Compositor weston(2, 960, 540);
  Game game(weston.ClientEnv());
  constexpr int Width = 1184, Height = 888;
  std::optional<std::pair<int, int>> origin;
  ASSERT_TRUE(WaitUntil([&] {
    origin = weston.FieldOrigin(Width, Height);
    return origin && ScaledMismatches(CropArea(weston.Shoot(), *origin, Width, Height), "Score: 0 Miss: 0", 1.48) == 0;
  }, 10s)) << "no 1184 x 888 field with the score line at 1.48; " << game.StdErr();
  EXPECT_GE(origin->second, 64) << "the field is under the panel";
  EXPECT_LE(origin->first + Width, 1920);
  EXPECT_LE(origin->second + Height, 1080);
  weston.ParkPointer();
  ExpectWholeFieldAndPressesWhereAimed([&] { return CropArea(weston.Shoot(), *origin, Width, Height); },
                                       [&](int x, int y) { EXPECT_TRUE(weston.PressOnGame(origin->first + x, origin->second + y)); }, 1.48);
  ExpectEndsOnSigterm(game);
}
// KWin says how large a new window may be (its configure bounds: here the whole 960 x 540 logical
// output, having no panel); 40 pixels kept for a title bar, the window is 664 x 498, the field
// drawn at 1.66. KWin's desktop is as black as the field here, so the field is found by its
// score line: the one place near the first white pixel where the line shows at that scale.
TEST(OnKWinTooLowForTheScale, TheWindowFitsTheBoundsKWinGivesAndPressesLandWhereAimed) {
  Compositor kwin(2, 960, 540, Compositor::Kind::KWin);
  Game game(kwin.ClientEnv());
  constexpr int Width = 1328, Height = 996;
  constexpr double Scale = 1.66;
  const auto scoreLineAt = [](const Screenshot& shot) -> std::optional<Point> {
    for (int i = 0; i < shot.width * shot.height; ++i)
      if (shot.rgb[static_cast<std::size_t>(i)] == 0xFFFFFF) {
        const int x = i % shot.width, y = i / shot.width;
        for (int dy = 0; dy <= 12; ++dy)
          for (int dx = 0; dx <= 12; ++dx)
            if (ScaledMismatches(CropArea(shot, {x - dx, y - dy}, 420, 40), "Score: 0 Miss: 0", Scale) == 0)
              return Point{x - dx, y - dy};
        return std::nullopt;
      }
    return std::nullopt;
  };
  std::optional<Point> origin;
  ASSERT_TRUE(WaitUntil([&] { return (origin = scoreLineAt(kwin.Shoot())).has_value(); }, 15s))
      << "no score line drawn at 1.66; " << game.StdErr();
  EXPECT_GE(origin->first, 0);
  EXPECT_GE(origin->second, 0);
  EXPECT_LE(origin->first + Width, 1920);
  EXPECT_LE(origin->second + Height, 1080);
  kwin.ParkPointer();
  ExpectWholeFieldAndPressesWhereAimed([&] { return CropArea(kwin.Shoot(), *origin, Width, Height); },
                                       [&](int x, int y) { kwin.Press(origin->first + x, origin->second + y); }, Scale);
  ExpectEndsOnSigterm(game);
}

// Fitted to a low output at 200 %, then dragged to a roomy one at 100 %: fitted again there, the
// field's own size drawn at one device pixel per field pixel, never below it.
TEST(MovedToAnotherOutput, TheWindowIsFittedAgainToThatOne) {
  TilingCompositor sway("output HEADLESS-1 resolution 1920x1080 position 0 0 scale 2\n"
                        "output HEADLESS-2 resolution 1600x1200 position 960 0 scale 1\nfocus output HEADLESS-1\n",
                        2);
  Game game(sway.ClientEnv());
  std::optional<TilingCompositor::Placement> window;
  EXPECT_TRUE(WaitUntil([&] { return (window = sway.GameWindow()) && window->width < 800; }, 10s))
      << "not fitted to the low output: " << (window ? window->width : 0) << " wide; " << game.StdErr();
  sway.MoveGameTo("HEADLESS-2");
  EXPECT_TRUE(WaitUntil([&] { return (window = sway.GameWindow()) && window->width == 800 && window->height == 600; }, 10s))
      << "not fitted again: " << (window ? window->width : 0) << " x " << (window ? window->height : 0);
  Screenshot field;
  EXPECT_TRUE(WaitUntil([&] {
    if (!(window = sway.GameWindow())) return false;
    field = Crop(sway.Shoot("HEADLESS-2"), {window->x, window->y}, 1);
    return ScaledMismatches(field, "Score: 0 Miss: 0", 1) == 0;
  }, 10s)) << "no field at 1x with the score line at 16 px on the other output";
  ExpectEndsOnSigterm(game);
}
}  // namespace

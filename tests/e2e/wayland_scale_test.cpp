// The native Wayland window on outputs at scale 2, under a stacking compositor (weston) and a
// tiling one (sway): drawn at the output's scale, presses mapped back to the field, and floated
// at its own size where a tiling compositor would otherwise stretch it over the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>

#include "Desktop.h"
#include "Expectations.h"
#include "GameShots.h"
#include "ScoreLine.h"

namespace {
using namespace std::chrono_literals;

[[maybe_unused]] auto* const textDrawing = ::testing::AddGlobalTestEnvironment(new TextDrawingOnTheSharedServer);

TEST(OnWaylandAtScale2, TheFieldIsDrawnAtTheOutputsScaleAndPressesAreMappedBack) {
  Compositor weston(2);
  Game game(weston.ClientEnv());
  std::optional<std::pair<int, int>> origin;
  ASSERT_TRUE(WaitUntil([&] {
    origin = weston.FieldOrigin();
    return origin && ScaledMismatches(Crop(weston.Shoot(), *origin, 2), "Score: 0 Miss: 0", 2) == 0;
  }, 10s)) << "no 1600 x 1200 field with the score line at 32 px; " << game.StdErr();
  const auto shoot = [&] { return Crop(weston.Shoot(), *origin, 2); };
  weston.ParkPointer();  // the reticle away from the field
  ExpectScaledFieldExactAndPressesMappedBack(
      shoot, [&](int x, int y) { EXPECT_TRUE(weston.PressOnGame(origin->first + x, origin->second + y)); },
      [&](const std::string& text) { return ScaledMismatches(shoot(), text, 2) == 0; }, 2);
  // The compositor draws the pointer, enlarging the reticle itself: SDL 2.26 gives a Wayland
  // compositor a custom cursor at scale 1 only, and weston smooths it as it doubles it. Its
  // frame spans the resource's columns and rows 1 to 30 at twice the size, with the hotspot's
  // square at the point pressed. Pressed on the square's first device pixel, a whole logical
  // pixel: weston 14 keeps the half pixel of the second (500.5) and draws the pointer one logical
  // pixel on, where weston 10 drops it.
  weston.Press(origin->first + 1000, origin->second + 1100);
  const auto hot = std::make_pair(origin->first + 1000, origin->second + 1100);
  std::array<int, 4> box{};
  const std::array<int, 4> designed{-28, -28, 31, 31};  // (1, 1) to (30, 30), two pixels each, from the hotspot
  EXPECT_TRUE(WaitUntil([&] {
    const Screenshot shot = weston.Shoot();
    box = {99, 99, -99, -99};
    for (int dy = -40; dy < 40; ++dy)
      for (int dx = -40; dx < 40; ++dx) {
        if (ReticleGreen(shot.At(hot.first + dx, hot.second + dy)))
          box = {std::min(box[0], dx), std::min(box[1], dy), std::max(box[2], dx), std::max(box[3], dy)};
      }
    return box == designed;
  }, 5s)) << "the reticle's green spans " << box[0] << ", " << box[1] << " to " << box[2] << ", " << box[3];
  ExpectEndsOnSigterm(game);
}

// Waits until sway shows the game's window on its scale-2 output with the field at 2x, the score
// line at 32 px; the window's place and the field as last seen.
bool FieldShownAt2x(const TilingCompositor& sway, std::optional<TilingCompositor::Placement>& window, Screenshot& field,
                    std::chrono::milliseconds limit) {
  return WaitUntil([&] {
    if (!(window = sway.GameWindow())) return false;
    field = Crop(sway.Shoot(), {2 * window->x, 2 * window->y}, 2);
    return ScaledMismatches(field, "Score: 0 Miss: 0", 2) == 0;
  }, limit);
}

TEST(OnATilingCompositor, TheWindowFloatsAtItsSizeDrawnAtTheScaleOfTheOutputItIsOn) {
  TilingCompositor sway;
  Game game(sway.ClientEnv());
  // The output is 2560 x 1600 device pixels; the field shows at twice its logical place and size
  // once the window has settled where sway puts it.
  std::optional<TilingCompositor::Placement> window;
  Screenshot field;
  EXPECT_TRUE(FieldShownAt2x(sway, window, field, 10s)) << "no field at 2x with the score line at 32 px; " << game.StdErr();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->floating) << "tiled at " << window->width << " x " << window->height;
  EXPECT_EQ(window->width, 800);
  EXPECT_EQ(window->height, 600);
  EXPECT_EQ(ForeignColours(field), std::set<std::uint32_t>{});
  // Moved to the output at 100 %: the window is drawn again at one device pixel per field pixel.
  sway.MoveGameTo("HEADLESS-2");
  EXPECT_TRUE(WaitUntil([&] {
    if (!(window = sway.GameWindow())) return false;
    field = Crop(sway.Shoot("HEADLESS-2"), {window->x, window->y}, 1);
    return ScaledMismatches(field, "Score: 0 Miss: 0", 1) == 0;
  }, 10s)) << "no field at 1x with the score line at 16 px on the other output";
  EXPECT_EQ(ForeignColours(field), std::set<std::uint32_t>{});
  ExpectEndsOnSigterm(game);
}

// A desktop session (GNOME, Plasma, sway) runs XWayland beside the compositor, so a program it
// starts has both DISPLAY and WAYLAND_DISPLAY: the game is then the compositor's own client,
// drawn at the output's scale, not an X11 window the compositor enlarges; found in sway's tree by
// its app id, the desktop file's id, through which the compositor finds its icon.
TEST(InAWaylandSessionWithXWayland, TheGameStartedByTheSessionIsANativeWindowAtTheOutputsScale) {
  TilingCompositor sway(true);
  sway.Exec(GAME_BINARY);
  std::optional<TilingCompositor::Placement> window;
  Screenshot field;
  EXPECT_TRUE(FieldShownAt2x(sway, window, field, 20s)) << "no field at 2x with the score line at 32 px";
  ASSERT_TRUE(window);
  EXPECT_EQ(window->shell, "xdg_shell");
  EXPECT_EQ(std::make_pair(window->width, window->height), std::make_pair(800, 600));
  sway.CloseGame();
  EXPECT_TRUE(WaitUntil([&] { return !sway.GameWindow(); }, 5s));
}
// Where the compositor is there but the game's Wayland window cannot be shown (here: no EGL for
// it, as with a driver that has none), the game closes its Wayland video and shows on XWayland,
// saying nothing.
TEST(InAWaylandSessionWithXWayland, WhereWaylandCannotShowTheWindowTheGameShowsOnX11) {
  TilingCompositor sway(true);
  TempDir out("plokplok-out");
  std::filesystem::permissions(out.Path(), std::filesystem::perms::all);
  const std::string said = out.Path() + "/stderr";
  // libglvnd finds EGL's drivers through these folders: an empty one leaves it none.
  sway.Exec("env __EGL_VENDOR_LIBRARY_DIRS=" + out.Path() + " " GAME_BINARY " 2>" + said);
  std::optional<TilingCompositor::Placement> window;
  EXPECT_TRUE(WaitUntil([&] { return (window = sway.GameWindow()) && window->width > 0; }, 20s))
      << "no window; the game said: " << FileText(said);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->shell, "xwayland");
  EXPECT_EQ(FileText(said), "");
  sway.CloseGame();
  EXPECT_TRUE(WaitUntil([&] { return !sway.GameWindow(); }, 5s));
}
}  // namespace

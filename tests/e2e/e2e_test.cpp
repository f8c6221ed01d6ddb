// The real program in a real X server, driven with real input.
#include <gtest/gtest.h>

#include <map>

#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <signal.h>

#include <cstdlib>
#include <set>
#include <thread>

#include "Expectations.h"
#include "GameShots.h"
#include "ScoreLine.h"

namespace {
using namespace std::chrono_literals;

[[maybe_unused]] auto* const textDrawing = ::testing::AddGlobalTestEnvironment(new TextDrawingOnTheSharedServer);

class Played : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(game.WaitForWindow()) << game.WhyNoWindow(); }
  void TearDown() override {
    game.RequestClose();
    const ExitStatus s = game.WaitExit(ExitLimit);
    EXPECT_TRUE(s.exited);
    EXPECT_EQ(s.code, 0) << game.StdErr();
  }
  // Waits for the score line to read `want`; returns what it read last.
  ScoreLine WaitForLine(ScoreLine want) {
    return WaitForScoreLine([&] { return game.Shoot(); }, want).value_or(ScoreLine{-1, -1});
  }
  ScoreLine Line() {
    const auto line = ReadScoreLine(game.Shoot());
    EXPECT_TRUE(line.has_value()) << "no score line on screen";
    return line.value_or(ScoreLine{-1, -1});
  }
  // Waits until a target is well visible and returns a point on it.
  Point VisibleTarget() {
    const auto p = WaitForTarget(game);
    if (!p) ADD_FAILURE() << "no visible target";
    return p.value_or(Point{0, 0});
  }
  Game game;
};

TEST_F(Played, WindowIsFixed800By600AtItsPlaceWithTitleAndIcon) {
  Display* dpy = SharedServer().Connection();
  const Window w = game.Handle();
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(dpy, w, &a));
  EXPECT_EQ(a.width, 800);
  EXPECT_EQ(a.height, 600);
  EXPECT_EQ(game.ClientOrigin(), std::make_pair(192, 114));  // no window manager: no frame
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(dpy, w, &hints, &supplied));
  ASSERT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
  EXPECT_EQ(hints.min_width, 800);
  EXPECT_EQ(hints.max_width, 800);
  EXPECT_EQ(hints.min_height, 600);
  EXPECT_EQ(hints.max_height, 600);
  const auto motif = WindowLongs(dpy, w, "_MOTIF_WM_HINTS");
  ASSERT_GE(motif.size(), 3u);
  constexpr long Resize = 2, Minimize = 8, Maximize = 16, Close = 32;
  EXPECT_TRUE(motif[1] & Minimize);
  EXPECT_TRUE(motif[1] & Close);
  EXPECT_FALSE(motif[1] & (Maximize | Resize));
  // The compositor is left alone: KWin switches compositing off for the whole desktop for a
  // window that asks to bypass it.
  const auto bypass = WindowLongs(dpy, w, "_NET_WM_BYPASS_COMPOSITOR");
  EXPECT_TRUE(bypass.empty() || bypass == std::vector<long>{0}) << "asks to bypass the compositor";
  // Every size of the icon, the designed 32 x 32 first, so that a title bar at 200 % or a large
  // task switcher draws one of its own size; the 256 one is the art enlarged eight times.
  const auto icon = WindowLongs(dpy, w, "_NET_WM_ICON");
  std::vector<long> sides;
  std::map<long, std::size_t> at;  // where each image's pixels start
  for (std::size_t i = 0; i + 1 < icon.size() && icon[i] == icon[i + 1]; i += 2 + static_cast<std::size_t>(icon[i] * icon[i])) {
    sides.push_back(icon[i]);
    at[icon[i]] = i + 2;
  }
  ASSERT_EQ(sides, (std::vector<long>{32, 16, 24, 48, 256}));
  ASSERT_EQ(at[256] + 256 * 256, icon.size());
  int opaque = 0, wrong = 0;
  for (std::size_t y = 0; y < 32; ++y)
    for (std::size_t x = 0; x < 32; ++x) {
      const long designed = icon[at[32] + y * 32 + x] & 0xFFFFFFFF;
      opaque += (designed >> 24) == 0xFF;
      for (std::size_t k : {0, 3, 7})
        if ((icon[at[256] + (8 * y + k) * 256 + 8 * x + k] & 0xFFFFFFFF) != designed) ++wrong;
    }
  EXPECT_GT(opaque, 100);
  EXPECT_EQ(wrong, 0);
}

TEST_F(Played, PointerOverTheFieldIsTheGreenReticle) { ExpectReticleOverTheField(game); }

// The window's close (close box, system menu, the close key) and the session's SIGTERM both end
// the game normally. How fast is the measurement's business; here only that it does, promptly.
TEST(Lifecycle, CloseRequestAndSigtermEndTheGameWithStatus0) {
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "SIGTERM" : "close request");
    Game game;
    ASSERT_TRUE(game.WaitForWindow()) << game.WhyNoWindow();
    if (bySignal)
      kill(game.Pid(), SIGTERM);
    else
      game.RequestClose();
    const ExitStatus s = game.WaitExit(ExitLimit);
    EXPECT_TRUE(s.exited);
    EXPECT_EQ(s.code, 0) << game.StdErr();
    EXPECT_EQ(s.signal, 0);
  }
}

// Started by a launcher with a startup id: the window carries the id, and once it is shown the
// game tells the launcher the start is over, so its busy feedback ends at once rather than after
// its time-out. The id holds a space and a quote, which the message must quote and escape. The
// message comes from a window of its own, as the protocol asks, not from the game's.
TEST(Lifecycle, TheLaunchersStartupFeedbackEndsOnceTheWindowShows) {
  Display* listener = XOpenDisplay(SharedServer().Name().c_str());
  ASSERT_NE(listener, nullptr);
  XSelectInput(listener, DefaultRootWindow(listener), PropertyChangeMask);
  const Atom begin = XInternAtom(listener, "_NET_STARTUP_INFO_BEGIN", False),
             more = XInternAtom(listener, "_NET_STARTUP_INFO", False);
  XSync(listener, False);
  const std::string id = "menu launch \"7\"_TIME1234";
  Game game({{"DESKTOP_STARTUP_ID", id}});
  std::string message;
  std::set<Window> carriers;
  bool whole = false;
  for (const auto end = std::chrono::steady_clock::now() + 5s; !whole && std::chrono::steady_clock::now() < end;) {
    while (!whole && XPending(listener) > 0) {
      XEvent event;
      XNextEvent(listener, &event);
      if (event.type != ClientMessage || event.xclient.format != 8) continue;
      if (event.xclient.message_type == begin) message.clear();
      if (event.xclient.message_type != begin && event.xclient.message_type != more) continue;
      carriers.insert(event.xclient.window);
      for (int i = 0; i < 20 && !whole; ++i) {
        if (event.xclient.data.b[i] == 0) whole = true;
        else message += event.xclient.data.b[i];
      }
    }
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(whole) << "no end of the startup came: " << message;
  EXPECT_EQ(message, "remove: ID=\"menu launch \\\"7\\\"_TIME1234\"");
  ASSERT_TRUE(game.WaitForWindow()) << game.WhyNoWindow();
  EXPECT_EQ(WindowProperty(listener, game.Handle(), "_NET_STARTUP_ID", "UTF8_STRING"), id);
  EXPECT_EQ(carriers.size(), 1u) << "the pieces came from more than one window";
  EXPECT_EQ(carriers.count(game.Handle()), 0u) << "the message came from the game's own window";
  XCloseDisplay(listener);
}

// Every game is seeded anew: two games started one after the other put their first target at
// different places (with one seed, it would stand on the same pixel in both).
TEST(Lifecycle, EachGamePlacesItsTargetsAnew) {
  std::vector<Point> first;
  for (int run = 0; run < 2; ++run) {
    Game game;
    ASSERT_TRUE(game.WaitForWindow()) << game.WhyNoWindow();
    const auto at = WaitForTarget(game);  // the only target on the field until the first hit
    ASSERT_TRUE(at) << "no visible target";
    first.push_back(*at);
    ExpectCleanExit(game);
  }
  EXPECT_NE(first[0], first[1]) << "both games put their first target at " << first[0].first << ", "
                                << first[0].second;
}

// In the player's language, as the locale's messages category says: Japanese from the build's
// catalogue, English otherwise.
TEST(Lifecycle, NoDisplayIsOneClearLineAndAFailureInThePlayersLanguage) {
  const struct {
    const char* lang;
    const char* messages;
    const char* line;
  } cases[] = {
      {"C", "", "plokplok: cannot open the display ("},
      {"ja_JP.UTF-8", "", "plokplok: ディスプレイに接続できません（"},
      {"C", "ja_JP.UTF-8", "plokplok: ディスプレイに接続できません（"},
      {"ja_JP.UTF-8", "C", "plokplok: cannot open the display ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("LANG=") + c.lang + " LC_MESSAGES=" + c.messages);
    const RunResult r = RunGameTo({{"DISPLAY", ":4999"}, {"WAYLAND_DISPLAY", ""}, {"LANG", c.lang},
                                   {"LC_MESSAGES", c.messages}, {"LC_ALL", ""}, {"LANGUAGE", ""}},
                                  10s);
    ASSERT_TRUE(r.status.exited);
    EXPECT_EQ(r.status.signal, 0);
    EXPECT_NE(r.status.code, 0);
    EXPECT_EQ(r.stderrText.rfind(c.line, 0), 0u) << r.stderrText;
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
  }
}

TEST_F(Played, FirstFrameIsTheBlackFieldWithNoScore) {
  const Screenshot shot = game.Shoot();
  EXPECT_EQ(shot.At(799, 599), 0u);
  EXPECT_EQ(shot.At(400, 590), 0u);
  EXPECT_EQ(Line(), (ScoreLine{0, 0}));
  EXPECT_GT(Mismatches(shot, "Score: 0 Miss: 1"), 0);
}

TEST_F(Played, PressOnNothingIsAMiss) {
  VisibleTarget();
  const auto empty = EmptyPoint(game.Shoot());
  ASSERT_TRUE(empty);
  game.Press(empty->first, empty->second);
  EXPECT_EQ(WaitForLine({0, 1}), (ScoreLine{0, 1}));
  // The wheel is no shot, on a target or off it: after the wheel, one more miss makes two.
  const Point target = VisibleTarget();
  for (const unsigned wheel : {4u, 5u, 6u, 7u}) {
    game.Press(empty->first, empty->second, wheel);
    game.Press(target.first, target.second, wheel);
  }
  game.Press(empty->first, empty->second);
  EXPECT_EQ(WaitForLine({0, 2}), (ScoreLine{0, 2}));
}

TEST_F(Played, PressOnATargetScoresWithAnyButtonAndMovesIt) {
  long expected = 0;
  for (const unsigned button : {1u, 3u, 2u, 8u, 9u}) {
    SCOPED_TRACE(testing::Message() << "button " << button);
    const Point at = VisibleTarget();
    const int before = game.Shoot().At(at.first - 6, at.second) & 0xFF;
    game.Press(at.first, at.second, button);
    ++expected;
    EXPECT_EQ(WaitForLine({expected, 0}), (ScoreLine{expected, 0}));
    // The first target, alone on the field, left: its pixel is now far darker (targets start
    // black). Later presses may hit a lower-index target whose box overlaps the one aimed at.
    if (expected == 1) {
      EXPECT_TRUE(WaitUntil([&] {
        return static_cast<int>(game.Shoot().At(at.first - 6, at.second) & 0xFF) < std::max(before - 10, 20);
      }, 3s)) << "the target hit is still there";
    }
  }
}

TEST_F(Played, TargetsBrighten) {
  const int first = BrightestGrey(game.Shoot());
  EXPECT_TRUE(WaitUntil([&] { return BrightestGrey(game.Shoot()) > first + 30; }, 5s)) << "from grey " << first;
}

TEST_F(Played, TenthPointBringsTheRedBonusAlongTheTop) { ExpectTenthPointBringsTheBonusAlongTheTop(game); }

// A game in play, as the README shows it: five targets at different greys and the reticle.
TEST_F(Played, ShowcaseScreenshot) {
  // Hits spread out in time, so the five figures that follow show different greys.
  for (int hit = 0; hit < 4; ++hit) {
    const Point at = VisibleTarget();
    game.Press(at.first, at.second);
    EXPECT_EQ(WaitForLine({hit + 1, 0}), (ScoreLine{hit + 1, 0}));
    const int brightest = BrightestGrey(game.Shoot());
    WaitUntil([&] { return BrightestGrey(game.Shoot()) > brightest + 25; }, 2s);
  }
  Screenshot shot;
  const auto greys = [&] {
    std::set<int> levels;
    for (std::uint32_t p : shot.rgb)
      if (Grey(p, 40) && p != 0xFFFFFF) levels.insert(static_cast<int>(p & 0xFF));
    return levels.size();
  };
  EXPECT_TRUE(WaitUntil([&] { return shot = game.Shoot(), greys() >= 3; }, 5s));
  // The pointer is not in an X screenshot: lay the reticle over it where the pointer is.
  const auto aim = TargetToShoot(shot, 40, 254).value_or(Point{400, 300});
  game.MovePointer(aim.first + 20, aim.second + 10);
  XFixesCursorImage* cursor = XFixesGetCursorImage(SharedServer().Connection());
  ASSERT_NE(cursor, nullptr);
  const auto [ox, oy] = game.ClientOrigin();
  for (int y = 0; y < cursor->height; ++y) {
    for (int x = 0; x < cursor->width; ++x) {
      const unsigned long argb = cursor->pixels[y * cursor->width + x];
      const int sx = cursor->x - cursor->xhot + x - ox, sy = cursor->y - cursor->yhot + y - oy;
      if ((argb >> 24) != 0 && sx >= 0 && sy >= 0 && sx < 800 && sy < 600)
        shot.rgb[static_cast<std::size_t>(sy * 800 + sx)] = argb & 0xFFFFFF;
    }
  }
  XFree(cursor);
  shot.SavePng(SCREENSHOT_PATH);
}
}  // namespace

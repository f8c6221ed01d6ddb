// The Windows build (build-windows/plokplok.exe) under Wine in the private Xvfb, played as on the
// Linux build: through a window manager, with real X input, a real sound server, screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Desktop.h"
#include "Expectations.h"
#include "GameShots.h"
#include "ScoreLine.h"
#include "SoundChecks.h"
#include "WineSession.h"

namespace {
using namespace std::chrono_literals;

[[maybe_unused]] auto* const wineSession = ::testing::AddGlobalTestEnvironment(new WineSession);

class UnderWine : public ::testing::Test {
protected:
  void SetUp() override {
    game = StartWineGame();
    ASSERT_TRUE(game) << "no window";
  }
  void TearDown() override {
    if (game) ExpectCleanExit(*game);
  }
  ScoreLine WaitForLine(ScoreLine want) {
    return WaitForScoreLine([&] { return game->Shoot(); }, want).value_or(ScoreLine{-1, -1});
  }
  WindowManager wm;
  std::unique_ptr<Game> game;
};

TEST_F(UnderWine, WindowHasItsTitleSizePlaceAndTheReticle) {
  Display* dpy = SharedServer().Connection();
  const Window w = game->Handle();  // found by its exact title
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(dpy, w, &a));
  EXPECT_EQ(std::make_pair(a.width, a.height), std::make_pair(800, 600));
  std::vector<long> extents;
  ASSERT_TRUE(WaitUntil([&] { return (extents = WindowLongs(dpy, w, "_NET_FRAME_EXTENTS")).size() == 4; }, 5s));
  const auto [cx, cy] = game->ClientOrigin();
  SCOPED_TRACE(testing::Message() << "client at (" << cx << ", " << cy << "), window manager's frame " << extents[0]
                                  << " " << extents[1] << " " << extents[2] << " " << extents[3]);
  // Wine keeps the client area where Windows puts it: inside a Windows frame whose corner is at
  // (192, 114). That frame is Wine's own (a 3-pixel border and a caption of 19 pixels in Wine 8,
  // 26 in Wine 10), so the client is taken anywhere a frame of those kinds puts it.
  EXPECT_GE(cx - 192, 1) << "left of the window's place";
  EXPECT_LE(cx - 192, 8) << "right of the window's place";
  EXPECT_GE(cy - 114, 20) << "above the window's place";
  EXPECT_LE(cy - 114, 40) << "below the window's place";
  EXPECT_EQ(ReadScoreLine(game->Shoot()), (ScoreLine{0, 0}));

  ExpectReticleOverTheField(*game);
}

// Every button, X1 and X2 included, is a shot; the press that activates the window too.
TEST_F(UnderWine, EveryButtonOnAnEmptyPointIsAMissTheActivatingPressToo) {
  ASSERT_TRUE(WaitForTarget(*game));
  const auto empty = EmptyPoint(game->Shoot());
  ASSERT_TRUE(empty);
  OtherWindow other;
  long misses = 0;
  for (const unsigned button : {1u, 3u, 2u, 8u, 9u}) {
    SCOPED_TRACE(testing::Message() << "button " << button);
    if (button <= 3) {
      ASSERT_TRUE(other.Activate());
    }
    game->Press(empty->first, empty->second, button);
    ++misses;
    EXPECT_EQ(WaitForLine({0, misses}), (ScoreLine{0, misses}));
  }
}

TEST_F(UnderWine, TenthPointBringsTheRedBonusAlongTheTop) { ExpectTenthPointBringsTheBonusAlongTheTop(*game); }

// Each grey is timed when it first shows, so the error is a screenshot's time, not a frame's.
TEST_F(UnderWine, TargetsAge64TicksASecondInAtMostTenFrames) { ExpectTargetsAge64TicksASecondInAtMostTenFrames(*game); }

TEST_F(UnderWine, ClosingTheWindowEndsTheGameAtOnce) {
  game->RequestClose();
  const ExitStatus s = game->WaitExit(5s);
  EXPECT_TRUE(s.exited);
  EXPECT_EQ(s.code, 0) << game->StdErr();
  game.reset();
}

// Through WASAPI and Wine's PulseAudio driver: the stream of a game left untouched goes after a
// minute and comes back at the next motion.
TEST(UnderWineWithASoundServer, AGameLeftUntouchedLetsItsStreamGoAndAMotionHoldsItAgain) {
  SoundServer server;
  WindowManager wm;
  auto env = server.ClientEnv();
  env["PLOKPLOK_WINE_DLLS"] = PulseOnly;
  auto game = StartWineGame(env);
  ASSERT_TRUE(game);
  ASSERT_NO_FATAL_FAILURE(ExpectStreamLetGoWhileUntouchedAndHeldAgainAtAMotion(*game, server));
  ExpectCleanExit(*game);
}

// Through WASAPI and Wine's PulseAudio driver to a private server's null sink, under a window
// manager that gives the game the focus: the hit and the bonus heard as their sounds, the stream
// held from the start while the game is active and let go once it is not.
TEST(UnderWineWithASoundServer, HitAndBonusAreHeardAndTheStreamIsHeldOnlyWhileThePlayerIsAtTheGame) {
  SoundServer server;
  const MonitorRecording recording = server.Record();
  WindowManager wm;
  auto env = server.ClientEnv();
  env["PLOKPLOK_WINE_DLLS"] = PulseOnly;
  auto game = StartWineGame(env);
  ASSERT_TRUE(game);
  EXPECT_TRUE(WaitUntil([&] { return server.SinkInputs() == 1; }, 10s)) << "no stream while the game is active";
  ASSERT_NO_FATAL_FAILURE(ExpectHitAndBonusHeard(*game, recording));
  ASSERT_NO_FATAL_FAILURE(ExpectStreamHeldOnlyWhileActive(*game, server));
  ExpectCleanExit(*game);
}

// The PulseAudio driver with no server to reach: the game plays on, silent, and ends normally.
TEST(UnderWineWithoutASoundServer, TheGamePlaysOnSilently) {
  TempDir runtime("plokplok-nopulse");
  auto game = StartWineGame({{"PLOKPLOK_WINE_DLLS", PulseOnly},
                             {"PULSE_SERVER", "unix:" + runtime.Path() + "/no-server"},
                             {"XDG_RUNTIME_DIR", runtime.Path()}});
  ASSERT_TRUE(game);
  const auto at = WaitForTarget(*game);
  ASSERT_TRUE(at);
  game->Press(at->first, at->second);
  EXPECT_EQ(WaitForScoreLine([&] { return game->Shoot(); }, ScoreLine{1, 0}), (ScoreLine{1, 0}));
  const auto empty = EmptyPoint(game->Shoot());
  ASSERT_TRUE(empty);
  game->Press(empty->first, empty->second);
  EXPECT_EQ(WaitForScoreLine([&] { return game->Shoot(); }, ScoreLine{1, 1}), (ScoreLine{1, 1}));
  ExpectCleanExit(*game);
}

// Without a Japanese gothic: one message, in a message box and on stderr, and exit code 1; in
// Japanese where the user's interface language is Japanese (Wine takes it from LANG), else in
// English. Wine registers the fonts fontconfig knows in a prefix's registry when the prefix is
// made, so this needs a prefix of its own, made while fontconfig knew no font.
TEST(UnderWineWithoutAFont, OneMessageInABoxAndExitCode1InThePlayersLanguage) {
  const std::string root = WindowsBuild + "/wine-nofont";
  const std::string config = root + "/fonts.conf";
  std::filesystem::create_directories(root + "/home");
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig></fontconfig>\n";
  ASSERT_EQ(InWine("export FONTCONFIG_FILE=" + config + "; [ -f \"$WINEPREFIX/system.reg\" ] || { wine wineboot -i >" +
                       root + "/wineboot.log 2>&1 && wineserver -w; }",
                   root),
            0);
  const struct {
    const char* lang;
    const char* said;
  } cases[] = {
      {"C", "plokplok: no proportional Japanese gothic font"},
      {"ja_JP.UTF-8", "plokplok: ゲームで使う文字をすべて含む日本語のプロポーショナルゴシック体が見つかりません"},
  };
  Display* dpy = SharedServer().Connection();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("LANG=") + c.lang);
    Game game({{"PLOKPLOK_WINE_ROOT", root}, {"FONTCONFIG_FILE", config}, {"PLOKPLOK_WINE_DLLS", NoAudio},
               {"LANG", c.lang}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANGUAGE", ""}},
              Scripts + "/wine-run.sh", WindowsBuild + "/plokplok.exe");
    Window box = 0;
    ASSERT_TRUE(WaitUntil([&] { return (box = FindWindowByTitle(dpy, DefaultRootWindow(dpy), "plokplok")) != 0; }, 20s))
        << "no message box; stderr: " << game.StdErr();
    EXPECT_EQ(FindWindowByTitle(dpy, DefaultRootWindow(dpy), GameTitle), 0u) << "no game window without its font";
    const std::string err = game.StdErr();
    EXPECT_EQ(err.rfind(c.said, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // The box's close, as a player's; asked again until it is heard, since a box that has just
    // shown in a prefix whose services are still starting may not listen yet.
    ExitStatus s;
    WaitUntil([&] {
      RequestClose(box);
      return (s = game.WaitExit(500ms)).exited;
    }, 20s);
    EXPECT_TRUE(s.exited);
    EXPECT_EQ(s.code, 1);
    InWine("wineserver -k", root);
  }
}
}  // namespace

// The game on a player's desktop: under a window manager, through a sound server, on Wayland.
// Each test starts the components it needs in the private Xvfb and stops them again.
#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "Desktop.h"
#include "Expectations.h"
#include "SoundChecks.h"
#include "GameShots.h"
#include "ScoreLine.h"
#include "platform/Resources.h"

using namespace vcl;

namespace {
using namespace std::chrono_literals;

[[maybe_unused]] auto* const textDrawing = ::testing::AddGlobalTestEnvironment(new TextDrawingOnTheSharedServer);

class UnderAWindowManager : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(game.WaitForWindow(10s)) << game.WhyNoWindow(); }
  void TearDown() override { ExpectCleanExit(game); }
  WindowManager wm;
  Game game;
};

TEST_F(UnderAWindowManager, ThePressThatActivatesTheWindowIsAShot) {
  ASSERT_TRUE(WaitForTarget(game));
  const auto empty = EmptyPoint(game.Shoot());
  ASSERT_TRUE(empty);
  Display* dpy = SharedServer().Connection();
  OtherWindow other;
  long misses = 0;
  for (const unsigned button : {1u, 3u, 2u}) {
    SCOPED_TRACE(testing::Message() << "button " << button);
    ASSERT_TRUE(other.Activate());
    game.Press(empty->first, empty->second, button);
    const auto line = WaitForScoreLine([&] { return game.Shoot(); }, ScoreLine{0, ++misses});
    EXPECT_EQ(line, (ScoreLine{0, misses}));
    EXPECT_TRUE(WaitUntil([&] { return ActiveWindow(dpy) != other.Handle(); }, 3s)) << "the press activated the game";
  }
}

TEST_F(UnderAWindowManager, FrameAtItsPlaceWithoutMaximizeOrResize) {
  Display* dpy = SharedServer().Connection();
  const Window w = game.Handle();
  std::vector<long> extents;
  ASSERT_TRUE(WaitUntil([&] { return (extents = WindowLongs(dpy, w, "_NET_FRAME_EXTENTS")).size() == 4; }, 5s));
  EXPECT_GT(extents[2], 0) << "openbox gives the window a title bar";
  const auto [cx, cy] = game.ClientOrigin();
  EXPECT_EQ(std::make_pair(cx - extents[0], cy - extents[2]), std::make_pair(192L, 114L)) << "outer top-left corner";

  std::vector<std::string> actions;
  ASSERT_TRUE(WaitUntil([&] { return !(actions = AtomNames(dpy, w, "_NET_WM_ALLOWED_ACTIONS")).empty(); }, 5s));
  const auto offered = [&](const char* action) { return std::find(actions.begin(), actions.end(), action) != actions.end(); };
  EXPECT_TRUE(offered("_NET_WM_ACTION_MINIMIZE"));
  EXPECT_TRUE(offered("_NET_WM_ACTION_CLOSE"));
  EXPECT_TRUE(offered("_NET_WM_ACTION_MOVE"));
  EXPECT_FALSE(offered("_NET_WM_ACTION_MAXIMIZE_HORZ"));
  EXPECT_FALSE(offered("_NET_WM_ACTION_MAXIMIZE_VERT"));
  EXPECT_FALSE(offered("_NET_WM_ACTION_RESIZE"));

  // Asked to maximize, as a double click on the title bar does, the window keeps its size. The
  // window manager handles requests in order: once it has acted on the activation sent after
  // the maximize request, it has dealt with that one too.
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(dpy, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // add
  e.xclient.data.l[1] = static_cast<long>(XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  e.xclient.data.l[2] = static_cast<long>(XInternAtom(dpy, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  e.xclient.data.l[3] = 1;
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  OtherWindow other;
  ASSERT_TRUE(other.Activate());
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(dpy, w, &a));
  EXPECT_EQ(std::make_pair(a.width, a.height), std::make_pair(800, 600));
}

// A player who walks away from the game finds the screen blanked and locked as without it: the
// game lets the screen saver come on over it and asks no screen-saver service to hold it off.
TEST(OnTheDesktop, TheScreenSaverComesOnOverTheUntouchedGameAndNothingInhibitsIt) {
  SessionBus bus;
  Display* dpy = SharedServer().Connection();
  int timeout = 0, interval = 0, blanking = 0, exposures = 0;
  XGetScreenSaver(dpy, &timeout, &interval, &blanking, &exposures);
  XSetScreenSaver(dpy, 2, 0, PreferBlanking, AllowExposures);
  XResetScreenSaver(dpy);
  XSync(dpy, False);
  bool on = false;
  {
    Game game(bus.ClientEnv());
    EXPECT_TRUE(game.WaitForWindow()) << game.WhyNoWindow();
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    on = WaitUntil([&] { return XScreenSaverQueryInfo(dpy, DefaultRootWindow(dpy), info) && info->state == ScreenSaverOn; },
                   10s);
    XFree(info);
    ExpectCleanExit(game);
  }
  XSetScreenSaver(dpy, timeout, interval, blanking, exposures);
  XResetScreenSaver(dpy);
  XSync(dpy, False);
  EXPECT_TRUE(on) << "the screen saver stayed off over the untouched game";
  EXPECT_EQ(bus.Calls().find("ScreenSaver"), std::string::npos) << bus.Calls();
  // The monitor does see such a call.
  std::string command = "dbus-send --session --type=method_call --dest=org.freedesktop.ScreenSaver "
                        "/org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.Inhibit string:x string:y";
  EXPECT_EQ(std::system(("DBUS_SESSION_BUS_ADDRESS=" + bus.ClientEnv().at("DBUS_SESSION_BUS_ADDRESS") + " " + command).c_str()), 0);
  EXPECT_TRUE(WaitUntil([&] { return bus.Calls().find("org.freedesktop.ScreenSaver") != std::string::npos; }, 5s));
}

// PulseAudio, and PipeWire as Debian's desktop runs it. On PipeWire the game's stream is one of
// its own protocol, not one through its PulseAudio emulation, which is heard 15 ms later.
class OnEachSoundServer : public ::testing::TestWithParam<SoundServer::Kind> {};
INSTANTIATE_TEST_SUITE_P(, OnEachSoundServer, ::testing::Values(SoundServer::Kind::PulseAudio, SoundServer::Kind::PipeWire),
                         [](const auto& info) { return info.param == SoundServer::Kind::PipeWire ? "PipeWire" : "PulseAudio"; });

// Under a window manager that gives the game the focus, as a player's desktop does.
TEST_P(OnEachSoundServer, HitAndBonusAreHeardAndTheStreamIsHeldOnlyWhileThePlayerIsAtTheGame) {
  SoundServer server(GetParam());
  const MonitorRecording recording = server.Record();
  WindowManager wm;
  Game game(server.ClientEnv());
  ASSERT_TRUE(game.WaitForWindow()) << game.WhyNoWindow();

  // Held before the first shot, so that shot is heard whole on an output that sleeps.
  EXPECT_TRUE(WaitUntil([&] { return server.SinkInputs() == 1; }, 5s)) << "no stream while the game is active";
  ASSERT_NO_FATAL_FAILURE(ExpectHitAndBonusHeard(game, recording));
  // Mixers show the game's name and icon.
  EXPECT_EQ(StreamProperty(server, "application.name"), GameTitle);
  EXPECT_EQ(StreamProperty(server, "application.icon_name"), "org.example.plokplok");
  EXPECT_EQ(StreamProperty(server, "media.name"), "plokplok");
  if (GetParam() == SoundServer::Kind::PipeWire) {
    const std::string streams = CommandOutput({"pactl", "list", "sink-inputs"}, server.ClientEnv());
    EXPECT_NE(streams.find("Driver: PipeWire"), std::string::npos) << streams;
    EXPECT_EQ(streams.find("client.api = \"pipewire-pulse\""), std::string::npos) << streams;
  }
  ASSERT_NO_FATAL_FAILURE(ExpectStreamHeldOnlyWhileActive(game, server));
  ExpectCleanExit(game);
  EXPECT_EQ(game.StdErr(), "");
}

// Started on Wayland with a sound server, where the packaged face is not where the build looks
// (so fontconfig loads its configuration on a thread of its own as the display starts): nothing
// changes the environment or SDL's hints once the game has a second thread, the sound thread's
// opening of its stream included, and the mixers still show the game's names.
TEST(OnWaylandWithASoundServer, NothingChangesTheEnvironmentOrSdlsHintsOnceThereAreThreads) {
  SoundServer server(SoundServer::Kind::PulseAudio);
  Compositor weston;
  TempDir dir("plokplok-guard");
  const std::string log = dir.Path() + "/calls";
  std::map<std::string, std::string> env = server.ClientEnv();
  for (const auto& [name, value] : weston.ClientEnv()) env[name] = value;
  env["FONTCONFIG_FILE"] = "/etc/fonts/fonts.conf";
  env["LD_PRELOAD"] = ENV_GUARD;
  env["PLOKPLOK_GUARD_LOG"] = log;
  Game game(env);
  EXPECT_TRUE(WaitUntil([&] { return server.SinkInputs() == 1; }, 10s)) << "no stream; " << game.StdErr();
  EXPECT_EQ(StreamProperty(server, "application.name"), GameTitle);
  EXPECT_EQ(StreamProperty(server, "media.name"), "plokplok");
  EXPECT_EQ(FileText(log), "");
  ExpectEndsOnSigterm(game);
}

// A player who walks away from the game in front lets the machine sleep and the server idle: the
// stream goes a minute after the last motion, and comes back at the next one.
TEST_P(OnEachSoundServer, AGameLeftUntouchedLetsItsStreamGoAndAMotionHoldsItAgain) {
  SoundServer server(GetParam());
  WindowManager wm;
  Game game(server.ClientEnv());
  ASSERT_TRUE(game.WaitForWindow()) << game.WhyNoWindow();
  ASSERT_NO_FATAL_FAILURE(ExpectStreamLetGoWhileUntouchedAndHeldAgainAtAMotion(game, server));
  ExpectCleanExit(game);
  EXPECT_EQ(game.StdErr(), "");
}

// The window goes at once; the process follows as soon as the server lets the stream go, which a
// null sink that nobody listens to takes up to two seconds over.
TEST_P(OnEachSoundServer, ClosingWhileASoundPlaysTakesTheWindowAwayAtOnce) {
  SoundServer server(GetParam());
  Game game(server.ClientEnv());
  ASSERT_TRUE(game.WaitForWindow()) << game.WhyNoWindow();
  const auto at = WaitForTarget(game);
  ASSERT_TRUE(at);
  game.Press(at->first, at->second);
  ASSERT_TRUE(WaitUntil([&] { return server.SinkInputs() == 1; }, 3s)) << "the hit sound never reached the server";
  game.RequestClose();
  Display* dpy = SharedServer().Connection();
  XWindowAttributes a;
  EXPECT_TRUE(WaitUntil([&] { return !XGetWindowAttributes(dpy, game.Handle(), &a) || a.map_state != IsViewable; }, 2s));
  const ExitStatus s = game.WaitExit(ExitLimit);
  EXPECT_TRUE(s.exited);
  EXPECT_EQ(s.code, 0) << game.StdErr();
  // The server lets a client's stream go as it notices the client gone, in its own time.
  EXPECT_TRUE(WaitUntil([&] { return server.SinkInputs() == 0; }, 3s)) << "the game's stream outlived it";
}

// Hits and whether each was heard on the server's sink: the sound shows within half a second.
bool HitIsHeard(Game& game, const MonitorRecording& recording, long& score) {
  const auto at = WaitForTarget(game);
  if (!at) return false;
  const std::size_t mark = recording.Mark();
  game.Press(at->first, at->second);
  ++score;
  EXPECT_EQ(WaitForScoreLine([&] { return game.Shoot(); }, ScoreLine{score, 0}), (ScoreLine{score, 0}));
  return recording.WaitFor(mark + 30'000, 5s) && Likeness(recording.Samples(), mark, "WAVE_HIT") > 0.95;
}

TEST(WithASoundServer, AServerThatComesBackIsHeardAgain) {
  SoundServer server;
  Game game(server.ClientEnv());
  ASSERT_TRUE(game.WaitForWindow()) << game.WhyNoWindow();
  long score = 0;
  {
    const MonitorRecording recording = server.Record();
    EXPECT_TRUE(HitIsHeard(game, recording, score));
  }
  server.Kill();
  const auto at = WaitForTarget(game);
  ASSERT_TRUE(at);
  game.Press(at->first, at->second);  // silent, and the game plays on
  ++score;
  EXPECT_EQ(WaitForScoreLine([&] { return game.Shoot(); }, ScoreLine{score, 0}), (ScoreLine{score, 0}));
  server.Start();
  const MonitorRecording recording = server.Record();
  EXPECT_TRUE(HitIsHeard(game, recording, score)) << "no sound after the server came back";
  ExpectCleanExit(game);
  EXPECT_EQ(game.StdErr(), "");
}

TEST(OnWayland, TheWindowShowsTheFieldAndPressesAreShots) {
  Compositor weston;
  const TempDir home("wayland-home");
  auto env = weston.ClientEnv();
  env["HOME"] = home.Path();  // the GL path must leave no shader cache or anything else there
  env["XDG_CACHE_HOME"] = "";
  Game game(env);
  std::optional<std::pair<int, int>> origin;
  std::optional<ScoreLine> line;
  ASSERT_TRUE(WaitUntil([&] {
    origin = weston.FieldOrigin();
    return origin && (line = ReadScoreLine(Crop(weston.Shoot(), *origin))) == ScoreLine{0, 0};
  }, 10s)) << "no field with the score line on the compositor's output; " << game.StdErr();
  const auto shoot = [&] { return Crop(weston.Shoot(), *origin); };
  const auto empty = EmptyPoint(shoot());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(weston.PressOnGame(origin->first + empty->first, origin->second + empty->second)) << "no reticle under the pointer";
  EXPECT_EQ(WaitForScoreLine(shoot, ScoreLine{0, 1}), (ScoreLine{0, 1}));
  ExpectEndsOnSigterm(game);
  EXPECT_TRUE(std::filesystem::is_empty(home.Path())) << "the game wrote into its home folder";
}

TEST(OnWayland, TheCompositorGoingAwayEndsTheGameAtOnce) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    Compositor weston;
    Game game(weston.ClientEnv());
    ASSERT_TRUE(WaitUntil([&] { return weston.FieldOrigin().has_value(); }, 10s)) << game.StdErr();
    weston.Kill();
    const ExitStatus s = game.WaitExit(3s);
    ASSERT_TRUE(s.exited) << "still running 3 s after the compositor went";
    EXPECT_EQ(s.code, 1);
    const std::string text = game.StdErr();
    EXPECT_NE(text.find("display was lost"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  }
}

TEST(OnWayland, AWindowThatCannotShowIsOneLineAndAFailure) {
  Compositor weston;
  auto env = weston.ClientEnv();
  // No way for the picture to reach the window: on Wayland it goes through GL, and there is none.
  env["SDL_VIDEO_EGL_DRIVER"] = "/nonexistent/libEGL.so.1";
  const RunResult r = RunGameTo(env, 10s);
  ASSERT_TRUE(r.status.exited);
  EXPECT_EQ(r.status.code, 1);
  EXPECT_NE(r.stderrText.find("window"), std::string::npos) << r.stderrText;
  EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
}
}  // namespace

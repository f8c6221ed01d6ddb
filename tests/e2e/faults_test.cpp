// A broken environment, a paused game, and what the game touches on disk.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "Expectations.h"
#include "GameShots.h"
#include "ScoreLine.h"

namespace {
using namespace std::chrono_literals;

// No sound driver at all, or no sound server where the client looks for one: the game plays on,
// silently, and says nothing.
TEST(Faults, NoSoundPlaysOnSilently) {
  const std::string nowhere = "/tmp/plokplok-no-pulse-" + std::to_string(getpid());
  const std::map<std::string, std::string> cases[] = {
      {{"SDL_AUDIODRIVER", "no-such-driver"}},
      {{"XDG_RUNTIME_DIR", nowhere}, {"PULSE_SERVER", "unix:" + nowhere + "/native"}},
  };
  for (const auto& env : cases) {
    SCOPED_TRACE(env.begin()->first);
    Game game(env);
    ASSERT_TRUE(game.WaitForWindow()) << game.WhyNoWindow();
    const auto at = WaitForTarget(game);
    ASSERT_TRUE(at);
    game.Press(at->first, at->second);
    EXPECT_EQ(WaitForScoreLine([&] { return game.Shoot(); }, ScoreLine{1, 0}), (ScoreLine{1, 0}));
    ExpectCleanExit(game);
    EXPECT_EQ(game.StdErr(), "");
  }
}

// The X server dies under the game (a crash, the session ending, a remote display dropping):
// the game ends at once with status 1 and one line, every time, instead of spinning on the dead
// connection. Each round has an Xvfb of its own.
TEST(Faults, DisplayGoingAwayEndsTheGameAtOnceEveryTime) {
#ifdef __SANITIZE_ADDRESS__
  // A sanitized game goes through its whole heap for leaks as it exits, which on a busy machine
  // takes most of a second by itself.
  constexpr auto atOnce = 2500ms;
#else
  constexpr auto atOnce = 1s;
#endif
  std::chrono::milliseconds slowest{0};
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    XServer server;
    const std::string err = "/tmp/plokplok-lost-" + std::to_string(getpid()) + ".err";
    pid_t game = Spawn({GAME_BINARY}, Environment({{"DISPLAY", server.Name()}, {"WAYLAND_DISPLAY", ""}}), err);
    ASSERT_GT(game, 0);
    Display* dpy = server.Connection();
    XWindowAttributes a;
    ASSERT_TRUE(WaitUntil([&] {
      const Window w = FindWindowByTitle(dpy, DefaultRootWindow(dpy), GameTitle);
      return w && XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
    }, 10s)) << "no window";
    const auto t0 = std::chrono::steady_clock::now();
    server.Kill();
    const ExitStatus s = Wait(game, 3s);
    slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0));
    if (!s.exited) KillNow(game);
    std::ifstream in(err);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::remove(err.c_str());
    ASSERT_TRUE(s.exited) << "still running 3 s after the display went";
    EXPECT_EQ(s.code, 1);
    EXPECT_EQ(s.signal, 0);
    EXPECT_NE(text.find("display was lost"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  }
  EXPECT_LT(slowest, atOnce);
  RecordProperty("slowest_exit_ms", static_cast<int>(slowest.count()));
}

// Without a proportional Japanese face (none at all, or VL Gothic's fixed-width one alone) the
// game says what it looked for in one line and exits 1; with VL Gothic's two faces it plays.
TEST(Faults, NoUsableFontIsOneLineNamingThePackage) {
  const struct {
    const char* what;
    std::vector<std::string> fonts;
    bool plays;
  } cases[] = {
      {"no font", {}, false},
      {"only a fixed-width face", {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf"}, false},
      {"a proportional one beside it",
       {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", "/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string config = "/tmp/plokplok-fonts-" + std::to_string(getpid()) + ".conf";
    std::ofstream conf(config);
    conf << "<?xml version=\"1.0\"?>\n<fontconfig>";
    for (const auto& font : c.fonts) conf << "<dir>" << std::filesystem::path(font).parent_path().string() << "</dir>";
    // Only the listed files of those folders, by their names ("/*" rejects every other file:
    // fontconfig 2.15 takes a bare "*" as relative to the current folder).
    if (!c.fonts.empty()) {
      conf << "<selectfont><rejectfont><glob>/*</glob></rejectfont><acceptfont>";
      for (const auto& font : c.fonts) conf << "<glob>" << font << "</glob>";
      conf << "</acceptfont></selectfont>";
    }
    conf << "<cachedir>/tmp/plokplok-fonts-cache-" << getpid() << "</cachedir></fontconfig>\n";
    conf.close();
    if (c.plays) {
      Game game({{"FONTCONFIG_FILE", config}});
      EXPECT_TRUE(game.WaitForWindow()) << game.WhyNoWindow();
      ExpectCleanExit(game);
    } else {
      const RunResult r = RunGameTo({{"DISPLAY", SharedServer().Name()}, {"FONTCONFIG_FILE", config}}, 10s);
      ASSERT_TRUE(r.status.exited);
      EXPECT_EQ(r.status.signal, 0);
      EXPECT_EQ(r.status.code, 1);
      EXPECT_NE(r.stderrText.find("proportional Japanese gothic"), std::string::npos) << r.stderrText;
      EXPECT_NE(r.stderrText.find("looked for IPAPGothic"), std::string::npos) << r.stderrText;
      EXPECT_NE(r.stderrText.find("fonts-ipafont-gothic"), std::string::npos) << r.stderrText;
      EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
    }
    std::remove(config.c_str());
  }
  std::filesystem::remove_all("/tmp/plokplok-fonts-cache-" + std::to_string(getpid()));
}

TEST(Faults, ClosingWhileASoundPlaysExitsCleanly) {
  Game game(std::map<std::string, std::string>{{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", "/dev/null"}});
  ASSERT_TRUE(game.WaitForWindow()) << game.WhyNoWindow();
  const auto at = WaitForTarget(game);
  ASSERT_TRUE(at);
  game.Press(at->first, at->second);
  // Closed once the hit is counted: its sound, half a second long, is playing then.
  EXPECT_EQ(WaitForScoreLine([&] { return game.Shoot(); }, ScoreLine{1, 0}), (ScoreLine{1, 0}));
  ExpectCleanExit(game);
}

TEST(Faults, PausedAndResumedGameGoesOnWithoutABurstOfTicks) {
  Game game;
  ASSERT_TRUE(game.WaitForWindow()) << game.WhyNoWindow();
  const auto at = WaitForTarget(game, 24, 120);
  ASSERT_TRUE(at);
  const Screenshot before = game.Shoot();
  const int greyBefore = before.At(at->first - 6, at->second) & 0xFF;
  kill(game.Pid(), SIGSTOP);
  std::this_thread::sleep_for(2s);  // 128 ticks' worth of time
  kill(game.Pid(), SIGCONT);
  int greyAfter = greyBefore;
  EXPECT_TRUE(WaitUntil([&] { return (greyAfter = game.Shoot().At(at->first - 6, at->second) & 0xFF) > greyBefore; }, 3s));
  EXPECT_LT(greyAfter, greyBefore + 40) << "the paused time must not be caught up";
  ExpectCleanExit(game);
}

// Every file the game opened, from an strace log: (path, flags), successful opens only.
std::vector<std::pair<std::string, std::string>> OpenedFiles(const std::string& log) {
  std::vector<std::pair<std::string, std::string>> files;
  std::ifstream in(log);
  const std::regex open(R"re((?:open|openat|openat2|creat)\((?:[A-Z_]+, )?"([^"]*)", ([^,)]*)[^=]*= (-?\d+))re");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, open) && std::stol(m[3]) >= 0) files.emplace_back(m[1], m[2]);
  }
  return files;
}

TEST(Faults, GameWritesNothingAndReadsOnlySystemFiles) {
  const std::string log = "/tmp/plokplok-strace-" + std::to_string(getpid()) + ".log";
  {
    // A sanitized game checks for leaks at exit, which cannot work under strace.
    Game game({{"ASAN_OPTIONS", "detect_leaks=0"}}, "strace -f -qq -e trace=open,openat,openat2,creat -o " + log);
    ASSERT_TRUE(game.WaitForWindow(10s)) << game.WhyNoWindow();
    // Three shots at targets, each counted on the score line before the next; at least one a hit,
    // so that the sound path ran under strace too (a target may fade out under a late press).
    ScoreLine counted{0, 0};
    for (int shot = 0; shot < 3; ++shot) {
      const auto at = WaitForTarget(game);
      ASSERT_TRUE(at) << "no target to shoot";
      game.Press(at->first, at->second);
      std::optional<ScoreLine> now;
      for (const auto end = std::chrono::steady_clock::now() + 5s;
           (!now || *now == counted) && std::chrono::steady_clock::now() < end;)
        now = ReadScoreLine(game.Shoot());
      ASSERT_TRUE(now && *now != counted) << "shot " << shot + 1 << " was not counted";
      counted = *now;
    }
    EXPECT_EQ(counted.score + counted.miss, 3) << counted;
    EXPECT_GE(counted.score, 1) << "no shot hit: the sound path did not run";
    ExpectCleanExit(game);
  }
  const auto files = OpenedFiles(log);
  std::remove(log.c_str());
  ASSERT_FALSE(files.empty());
  // The system's libraries, fonts, locale, X and sound data (PipeWire's client looks up the user's
  // name), and the kernel's own files.
  const std::regex system(
      R"(^(/(usr/)?lib(32|64|x32)?/|/etc/ld\.so|/usr/(local/)?share/(fonts|fontconfig|locale|X11|alsa|pipewire|zoneinfo)(/|$)|)"
      R"(/etc/fonts/|/var/cache/fontconfig|/etc/(localtime|alsa/|asound\.conf|machine-id|pulse/|pipewire/|passwd$|nsswitch\.conf$)|)"
      R"(/var/lib/dbus/machine-id|/proc/|/sys/|/dev/|)"
      R"((/root|/home/[^/]+)/\.(cache/fontconfig|fonts|local/share/fonts|Xauthority|asoundrc|config/(pulse|pipewire))(/|$)))");
  for (const auto& [path, flags] : files) {
    EXPECT_EQ(flags.find("O_WRONLY"), std::string::npos) << path << " " << flags;
    const bool device = path == "/dev/null";
    EXPECT_TRUE(device || flags.find("O_RDWR") == std::string::npos) << path << " " << flags;
    EXPECT_EQ(flags.find("O_CREAT"), std::string::npos) << path << " " << flags;
    if (path != GAME_BINARY) {
      EXPECT_TRUE(std::regex_search(path, system)) << "read " << path;
    }
  }
}
}  // namespace

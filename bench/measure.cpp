// Measures the real game against the floor program, side by side in one Xvfb: CPU over wall
// time, resident memory, time to the first frame, simulation ticks a second (idle machine and
// other core busy), frame interval; with each sound server it can start (PulseAudio, PipeWire;
// null sinks), the idle cost of the game and the server together, and for each sound path (the
// Linux build on either server, the Windows build under Wine on PulseAudio) the time from a
// press to its sound on the sink, beside the floor of that server's path. With
// --soak SECONDS: presses every 20 ms at random points, then reports the growth of resident
// memory after the warm-up and whether the game still answers. PLOKPLOK_MEASURE_EACH=1 prints
// every press's time to its sound as it is measured.
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <random>
#include <thread>

#include "Desktop.h"
#include "GameShots.h"
#include "ScoreLine.h"
#include "platform/Sound.h"

namespace {
using namespace std::chrono;
using namespace std::chrono_literals;

// CPU time of all the process's threads, in nanoseconds' resolution.
double CpuSeconds(pid_t pid) {
  double total = 0;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "schedstat");
    unsigned long long onCpuNs = 0;
    if (in >> onCpuNs) total += static_cast<double>(onCpuNs) / 1e9;
  }
  return total;
}

long RssKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// CPU over wall time of the floor, the game and (when given) their sound servers, counted over
// the same stretch of time with both programs running side by side, so that whatever else the
// machine does weighs on both alike; and the game's resident memory.
struct SideBySide {
  double floorCpuPerWall = 0, gameCpuPerWall = 0, serverCpuPerWall = 0, floorServerCpuPerWall = 0;
  long floorRssKb = 0, gameRssKb = 0;
  int streams = -1;  // the game's playback streams on its server at the end of the count
  double Ratio() const { return (gameCpuPerWall + serverCpuPerWall) / (floorCpuPerWall + floorServerCpuPerWall); }
};

// What runs side by side: each program with its environment and the sound server whose CPU
// counts with it (none, or each its own server of one kind, so neither pays for the other's
// stream).
struct Setup {
  std::map<std::string, std::string> gameEnv, floorEnv;
  std::vector<pid_t> gameServer, floorServer;
  bool gameActive = true;  // mapped last, so a window manager gives it the focus
  std::function<int()> gameStreams;
  seconds untouched{5};  // after the one shot, how long the game is left alone before counting
};

double CpuOf(const std::vector<pid_t>& pids) {
  double total = 0;
  for (const pid_t pid : pids) total += CpuSeconds(pid);
  return total;
}

SideBySide RunOnce(seconds length, const Setup& setup) {
  std::optional<Game> floor, game;
  const auto start = [](std::optional<Game>& program, const std::map<std::string, std::string>& env, const char* binary) {
    program.emplace(env, "", binary);
    if (!program->WaitForWindow(std::chrono::milliseconds(5000), false)) {
      std::fprintf(stderr, "measure: %s showed no window: %s\n", binary, program->StdErr().c_str());
      std::exit(1);
    }
  };
  if (setup.gameActive) start(floor, setup.floorEnv, FLOOR_BINARY);
  start(game, setup.gameEnv, GAME_BINARY);
  if (!setup.gameActive) start(floor, setup.floorEnv, FLOOR_BINARY);
  std::this_thread::sleep_for(1s);  // past start-up
  if (!setup.gameServer.empty()) {
    // One shot, so the game has had a stream, then no shot (and no motion) before and while
    // counting.
    if (const auto at = WaitForTarget(*game)) game->Press(at->first, at->second);
    std::this_thread::sleep_for(setup.untouched);
  }
  const double floor0 = CpuSeconds(floor->Pid()), game0 = CpuSeconds(game->Pid());
  const double server0 = CpuOf(setup.gameServer), floorServer0 = CpuOf(setup.floorServer);
  const auto t0 = steady_clock::now();
  std::this_thread::sleep_for(length);
  const double floor1 = CpuSeconds(floor->Pid()), game1 = CpuSeconds(game->Pid());
  const double server1 = CpuOf(setup.gameServer), floorServer1 = CpuOf(setup.floorServer);
  const double wall = duration<double>(steady_clock::now() - t0).count();
  SideBySide cost{(floor1 - floor0) / wall, (game1 - game0) / wall, (server1 - server0) / wall,
                  (floorServer1 - floorServer0) / wall, RssKb(floor->Pid()), RssKb(game->Pid()),
                  setup.gameStreams ? setup.gameStreams() : -1};
  for (Game* program : {&*game, &*floor}) {
    program->RequestClose();
    program->WaitExit(5s);
  }
  return cost;
}

// Three rounds, the median one by the ratio of game (and server) to floor: a figure of 1 % of a
// core moves by a tenth between rounds as the machine's other work comes and goes.
SideBySide RunSideBySide(seconds length, const Setup& setup = {}) {
  std::vector<SideBySide> rounds;
  for (int round = 0; round < 3; ++round) rounds.push_back(RunOnce(length, setup));
  std::sort(rounds.begin(), rounds.end(), [](const SideBySide& a, const SideBySide& b) { return a.Ratio() < b.Ratio(); });
  return rounds[1];
}

// From starting a program to its first frame on screen (the black field with the score line, or
// the floor's white bar in its place): the median of 8 warm starts, the game's and the floor's
// taken in turn so that whatever else the machine does weighs on both alike. Each start comes a
// second after the last program ended: right after one, the X server and the kernel are still
// letting it go, and the next start took some 50 ms longer, whichever program it was.
std::pair<double, double> MillisToFirstFrame() {
  std::vector<double> game, floor;
  // Polled as lightly as can be, so the polling takes no core from the starting program: its
  // window by its title, then that window's last pixel, black once a frame is on it, and a white
  // pixel where the score line is. A window just mapped is black before anything is put on it (the
  // root shows through), so black alone would time the mapping, not the frame.
  Display* dpy = SharedServer().Connection();
  const auto firstFrameShown = [dpy] {
    const Window w = FindWindowByTitle(dpy, DefaultRootWindow(dpy), GameTitle);
    XWindowAttributes a;
    if (w == 0 || !XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable || a.width < 120 || a.height < 16)
      return false;
    const auto pixel = [&](int x, int y, int width, int height, const auto& test) {
      XImage* image = XGetImage(dpy, w, x, y, width, height, AllPlanes, ZPixmap);
      if (image == nullptr) return false;
      bool found = false;
      for (int j = 0; j < height && !found; ++j)
        for (int i = 0; i < width && !found; ++i) found = test(XGetPixel(image, i, j) & 0xFFFFFF);
      XDestroyImage(image);
      return found;
    };
    return pixel(a.width - 1, a.height - 1, 1, 1, [](unsigned long p) { return p == 0; }) &&
           pixel(0, 0, 120, 16, [](unsigned long p) { return p == 0xFFFFFF; });
  };
  const auto time = [&](const char* binary) {
    std::this_thread::sleep_for(1s);
    const auto t0 = steady_clock::now();
    Game program({}, "", binary);
    while (!firstFrameShown() && steady_clock::now() - t0 < 5s) std::this_thread::sleep_for(1ms);
    const double ms = duration<double, std::milli>(steady_clock::now() - t0).count();
    program.RequestClose();
    program.WaitExit(3s);
    return ms;
  };
  time(GAME_BINARY);  // the first runs warm the caches
  time(FLOOR_BINARY);
  for (int run = 0; run < 8; ++run) {
    game.push_back(time(GAME_BINARY));
    floor.push_back(time(FLOOR_BINARY));
  }
  std::sort(game.begin(), game.end());
  std::sort(floor.begin(), floor.end());
  return {(game[3] + game[4]) / 2, (floor[3] + floor[4]) / 2};
}

// The ticks a second as a player sees them, from a young target's greys.
double TicksPerSecond(const Game& game) {
  std::string message;
  const auto pace = PaceFromAging(game, message);
  if (!pace) std::fprintf(stderr, "measure: ticks not measured: %s\n", message.c_str());
  return pace ? pace->ticksPerSecond : 0;
}

// Times between changes of the picture, sampled as fast as X answers.
std::pair<double, double> FrameIntervals(const Game& game, seconds length) {
  std::vector<double> changes;
  std::vector<std::uint32_t> last;
  const auto t0 = steady_clock::now();
  while (steady_clock::now() - t0 < length) {
    const Screenshot shot = game.Shoot();
    if (!last.empty() && shot.rgb != last) changes.push_back(duration<double>(steady_clock::now() - t0).count());
    last = shot.rgb;
  }
  std::vector<double> gaps;
  for (std::size_t i = 1; i < changes.size(); ++i) gaps.push_back(changes[i] - changes[i - 1]);
  if (gaps.empty()) return {0, 0};
  std::sort(gaps.begin(), gaps.end());
  return {gaps.front(), gaps[gaps.size() / 2]};
}

// Press to sound, in milliseconds: the median and the worst of 10 presses with the sound
// device warm, and one press after 6 s of silence (for the game, the one that opens its stream).
struct Latency {
  double medianMs = -1, worstMs = -1, coldMs = -1;
};

// The figures of one sound path: the game through it and the floor of the server's own path.
struct SoundPath {
  std::string name;
  Latency game, floor;
  int idleStreams = -1;  // the game's streams on the server after 6 s of silence
};

// Milliseconds from a press on a target (or, for the floor, anywhere) to the first loud sample
// of its sound on the sink's monitor; negative when none came.
double PressToSound(const Game& program, const MonitorRecording& recording, bool onTarget) {
  std::pair<int, int> at{400, 300};
  if (onTarget) {
    const auto target = WaitForTarget(program);
    if (!target) return -1;
    at = *target;
  }
  // The last sound has ended (a tenth of a second of silence on the sink), so the first loud
  // sample after the press is this press's.
  const bool quiet = WaitUntil([&] {
    const auto samples = recording.Samples();
    return samples.size() > 4410 && std::all_of(samples.end() - 4410, samples.end(), [](std::int16_t v) { return v == 0; });
  }, 5s);
  if (!quiet) return -1;
  const std::size_t mark = recording.Mark();
  const auto t0 = steady_clock::now();
  program.Press(at.first, at.second);
  if (!recording.WaitFor(mark + 22'050, 5s)) return -1;
  const auto samples = recording.Samples();
  std::size_t onset = mark;
  while (onset < samples.size() && std::abs(samples[onset]) < 1000) ++onset;
  if (onset == samples.size()) return -1;
  const auto arrived = recording.ArrivalOf(onset);
  return arrived ? duration<double, std::milli>(*arrived - t0).count() : -1;
}

Latency PressesToSound(const Game& program, const MonitorRecording& recording, bool onTarget) {
  Latency figures;
  std::vector<double> warm;
  for (int press = 0; press < 11; ++press) {
    const double ms = PressToSound(program, recording, onTarget);
    if (press > 0) warm.push_back(ms);  // the first opens the stream, as after any silence
    if (std::getenv("PLOKPLOK_MEASURE_EACH")) std::fprintf(stderr, "press %d: %.1f ms\n", press, ms);
    std::this_thread::sleep_for(300ms);
  }
  std::sort(warm.begin(), warm.end());
  if (warm.front() < 0) return figures;
  figures.medianMs = (warm[4] + warm[5]) / 2;
  figures.worstMs = warm.back();
  std::this_thread::sleep_for(6s);
  figures.coldMs = PressToSound(program, recording, onTarget);
  return figures;
}

// The floor of a server's path: the least a client of it can do. The floor program with a
// stream of its own held open from its start, 32 frames a block, which plays a click at once on
// a press; through the driver given.
Latency FloorLatency(const SoundServer& server, const MonitorRecording& recording, const std::string& driver) {
  auto env = server.ClientEnv();
  env["SDL_AUDIODRIVER"] = driver;
  env["PLOKPLOK_FLOOR_SOUND"] = "32";
  Game floor(env, "", FLOOR_BINARY);
  if (!floor.WaitForWindow(5000ms, false)) return {};
  std::this_thread::sleep_for(500ms);
  const Latency figures = PressesToSound(floor, recording, false);
  floor.RequestClose();
  floor.WaitExit(5s);
  return figures;
}

SoundPath MeasurePath(const std::string& name, const SoundServer& server, const std::string& floorDriver,
                      std::map<std::string, std::string> gameEnv = {}, const std::string& wrapper = "",
                      const std::string& binary = GAME_BINARY) {
  SoundPath path{name, {}, {}, -1};
  const MonitorRecording recording = server.Record();
  for (const auto& [key, value] : server.ClientEnv()) gameEnv.try_emplace(key, value);
  Game game(gameEnv, wrapper, binary);
  if (game.WaitForWindow(wrapper.empty() ? 5000ms : 20000ms)) {
    path.game = PressesToSound(game, recording, true);
    std::this_thread::sleep_for(vcl::SoundReleaseSilence + 3s);
    path.idleStreams = server.SinkInputs();
  }
  game.RequestClose();
  game.WaitExit(5s);
  path.floor = FloorLatency(server, recording, floorDriver);
  return path;
}

// The idle cost of the game and its sound server together, under a window manager: with the game
// inactive (the floor mapped after it has the focus), against the floor without sound; with the
// game active (mapped last), against the floor holding a silent stream of the game's block size
// through a server of the same kind of its own, as the game holds its stream.
struct IdleWithServer {
  std::string name;
  SideBySide cost;
  int heldFrames = 0;  // the floor's stream; 0 for none (the game inactive)
  seconds untouched{5};
};

IdleWithServer IdleCost(SoundServer::Kind kind, seconds length, const SoundServer& server, int heldFrames,
                        seconds untouched = 5s) {
  const bool pipewire = kind == SoundServer::Kind::PipeWire;
  WindowManager wm;
  Setup setup;
  setup.untouched = untouched;
  setup.gameEnv = server.ClientEnv();
  setup.gameServer = server.Pids();
  setup.gameActive = heldFrames > 0;
  setup.gameStreams = [&] { return server.SinkInputs(); };
  std::optional<SoundServer> floorServer;
  if (heldFrames > 0) {
    floorServer.emplace(kind);
    setup.floorEnv = floorServer->ClientEnv();
    setup.floorEnv["SDL_AUDIODRIVER"] = pipewire ? "pipewire" : "pulseaudio";
    setup.floorEnv["PLOKPLOK_FLOOR_SOUND"] = std::to_string(heldFrames);
    setup.floorServer = floorServer->Pids();
  }
  return {pipewire ? "PipeWire" : "PulseAudio", RunSideBySide(length, setup), heldFrames, untouched};
}

struct SoundFigures {
  std::vector<IdleWithServer> idle;
  std::vector<SoundPath> paths;
};

const std::string WindowsGame = WINDOWS_BUILD_DIR "/plokplok.exe";
// The game's blocks on each server (src/platform/sdl/Sound.cpp), for the floor's held stream.
constexpr int GamePipeWireFrames = 64, GamePulseAudioFrames = 256;

// Every path this machine can start, or those whose names contain `only`: the Linux build through
// PulseAudio and through PipeWire, the Windows build under Wine through PulseAudio (last: Wine's
// services linger a few seconds after a program ends).
SoundFigures MeasureSound(seconds length, const std::string& only = "") {
  SoundFigures figures;
  const auto wanted = [&](const std::string& name) { return name.find(only) != std::string::npos; };
  if (wanted("PipeWire")) {
    SoundServer pipewire(SoundServer::Kind::PipeWire);
    figures.idle.push_back(IdleCost(SoundServer::Kind::PipeWire, length, pipewire, 0));
    figures.idle.push_back(IdleCost(SoundServer::Kind::PipeWire, length, pipewire, GamePipeWireFrames));
    figures.paths.push_back(MeasurePath("Linux build, PipeWire", pipewire, "pipewire"));
  }
  const bool wine = std::filesystem::exists(WindowsGame) && std::system("command -v wine >/dev/null") == 0;
  if (wanted("PulseAudio") || wanted("Wine")) {
    SoundServer pulse(SoundServer::Kind::PulseAudio);
    if (wanted("PulseAudio")) {
      figures.idle.push_back(IdleCost(SoundServer::Kind::PulseAudio, length, pulse, 0));
      figures.idle.push_back(IdleCost(SoundServer::Kind::PulseAudio, length, pulse, GamePulseAudioFrames));
      figures.paths.push_back(MeasurePath("Linux build, PulseAudio", pulse, "pulseaudio"));
    }
    if (wine && wanted("Wine"))
      figures.paths.push_back(MeasurePath("Windows build under Wine, PulseAudio", pulse, "pulseaudio",
                                          {{"PLOKPLOK_WINE_DLLS", "mscoree,mshtml,winemenubuilder.exe,winealsa.drv="}},
                                          SCRIPTS_DIR "/wine-run.sh", WindowsGame));
  }
  return figures;
}

// The game active and left untouched for 70 s (past the minute after which a held stream is let
// go), against the floor holding the game's stream as it would have, on each server.
int MeasureUntouched(seconds length) {
  for (const auto kind : {SoundServer::Kind::PipeWire, SoundServer::Kind::PulseAudio}) {
    SoundServer server(kind);
    const int frames = kind == SoundServer::Kind::PipeWire ? GamePipeWireFrames : GamePulseAudioFrames;
    const IdleWithServer idle = IdleCost(kind, length, server, frames, 70s);
    const SideBySide& c = idle.cost;
    std::printf("with %s, the game active, untouched for 70 s, then for %lld s: game + server %.4f (server %.4f), "
                "floor holding a silent %d-frame stream + its server %.4f (server %.4f): %.2fx the floor; the floor "
                "program alone %.4f; the game's streams: %d (goal: 0)\n",
                idle.name.c_str(), static_cast<long long>(length.count()), c.gameCpuPerWall + c.serverCpuPerWall,
                c.serverCpuPerWall, frames, c.floorCpuPerWall + c.floorServerCpuPerWall, c.floorServerCpuPerWall,
                c.Ratio(), c.floorCpuPerWall, c.streams);
  }
  return 0;
}

pid_t BusyLoop() {
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("sh", "sh", "-c", "while :; do :; done", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void PrintSound(const SoundFigures& sound);

void PrintCpu(const SideBySide& cost) {
  std::printf("CPU over wall time: game %.4f, floor %.4f: %.2fx the floor (goal: at most 1.3x)\n",
              cost.gameCpuPerWall, cost.floorCpuPerWall, cost.gameCpuPerWall / cost.floorCpuPerWall);
}

int Measure(seconds length) {
  const SideBySide cost = RunSideBySide(length);
  const auto [firstFrame, floorFirstFrame] = MillisToFirstFrame();
  Game running;
  running.WaitForWindow();
  std::this_thread::sleep_for(1s);
  const double idleTicks = TicksPerSecond(running);
  const pid_t busy = BusyLoop();
  const double busyTicks = TicksPerSecond(running);
  kill(busy, SIGKILL);
  waitpid(busy, nullptr, 0);
  const auto [shortest, typical] = FrameIntervals(running, 5s);
  running.RequestClose();
  running.WaitExit(3s);
  const SoundFigures sound = MeasureSound(length);

  PrintCpu(cost);
  std::printf("resident memory: game %.1f MB, floor %.1f MB: floor + %.1f MB (goal: at most floor + 12 MB)\n",
              cost.gameRssKb / 1024.0, cost.floorRssKb / 1024.0, (cost.gameRssKb - cost.floorRssKb) / 1024.0);
  std::printf("start to first frame: %.0f ms, the floor %.0f ms: the floor + %.0f ms, medians of 8 warm starts (goal: "
              "at most the floor + 20 ms)\n",
              firstFrame, floorFirstFrame, firstFrame - floorFirstFrame);
  std::printf("simulation ticks a second: %.1f idle, %.1f with the other core busy (goal: 64 +- 3)\n", idleTicks,
              busyTicks);
  std::printf("frame interval: typical %.3f s, shortest seen %.3f s (goal: 0.1 s, never faster)\n", typical,
              shortest);
  PrintSound(sound);
  return 0;
}

std::string Ms(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, ms < 0 ? "none" : "%.1f ms", ms);
  return text;
}

void PrintSound(const SoundFigures& sound) {
  for (const IdleWithServer& idle : sound.idle) {
    const SideBySide& c = idle.cost;
    if (idle.heldFrames > 0)
      std::printf("with %s, the game active (its stream held), idle for 5 s: game + server %.4f (server %.4f), floor "
                  "holding a silent %d-frame stream + its server %.4f (server %.4f): %.2fx the floor (goal: at most "
                  "1.15x); the game's streams: %d (goal: 1)\n",
                  idle.name.c_str(), c.gameCpuPerWall + c.serverCpuPerWall, c.serverCpuPerWall, idle.heldFrames,
                  c.floorCpuPerWall + c.floorServerCpuPerWall, c.floorServerCpuPerWall, c.Ratio(), c.streams);
    else
      std::printf("with %s, the game inactive, idle for 5 s: game + server %.4f (server %.4f), floor without sound "
                  "%.4f: %.2fx the floor (goal: at most 1.15x); the game's streams: %d (goal: 0)\n",
                  idle.name.c_str(), c.gameCpuPerWall + c.serverCpuPerWall, c.serverCpuPerWall, c.floorCpuPerWall,
                  c.Ratio(), c.streams);
  }
  for (const SoundPath& path : sound.paths) {
    std::printf("press to sound, %s: median %s, worst of 10 %s, first after 6 s of silence %s; streams held after "
                "the silence: %d\n",
                path.name.c_str(), Ms(path.game.medianMs).c_str(), Ms(path.game.worstMs).c_str(),
                Ms(path.game.coldMs).c_str(), path.idleStreams);
    std::printf("    its floor (a client holding its stream, 32 frames a block): median %s, worst of 10 %s, after 6 s %s "
                "(goals: 10, 20 and 30 ms, or within 2 ms of the floor)\n",
                Ms(path.floor.medianMs).c_str(), Ms(path.floor.worstMs).c_str(), Ms(path.floor.coldMs).c_str());
  }
}

int Soak(seconds length) {
  StartTextDrawing();
  Game game;
  if (!game.WaitForWindow()) return 1;
  const seconds warmUp = std::min<seconds>(60s, length / 6);
  std::mt19937 random(20);
  const auto t0 = steady_clock::now();
  long baseline = -1;
  long presses = 0;
  while (steady_clock::now() - t0 < length) {
    if (baseline < 0 && steady_clock::now() - t0 >= warmUp) baseline = RssKb(game.Pid());
    game.Press(std::uniform_int_distribution(0, 799)(random), std::uniform_int_distribution(0, 599)(random));
    ++presses;
    std::this_thread::sleep_for(20ms);
  }
  const long end = RssKb(game.Pid());
  std::this_thread::sleep_for(500ms);
  const auto before = ReadScoreLine(game.Shoot());
  const auto empty = EmptyPoint(game.Shoot());
  if (empty) game.Press(empty->first, empty->second);
  const auto shots = [](const ScoreLine& l) { return l.score / 1000 + l.score % 1000 + l.miss; };
  // The last press counted on the score line, waited for (the machine may be busy beside the soak).
  std::optional<ScoreLine> after;
  for (const auto end = steady_clock::now() + 5s; steady_clock::now() < end; std::this_thread::sleep_for(20ms)) {
    after = ReadScoreLine(game.Shoot());
    if (before && after && shots(*after) == shots(*before) + (empty ? 1 : 0)) break;
  }
  const bool answering = before && after && shots(*after) == shots(*before) + (empty ? 1 : 0);
  game.RequestClose();
  const ExitStatus status = game.WaitExit(3s);
  const double growthMb = (end - baseline) / 1024.0;
  std::printf("soak: %ld presses in %ld s; resident memory %.1f MB after %ld s warm-up, %.1f MB at the end: "
              "growth %.2f MB (goal: under 1 MB)\n",
              presses, static_cast<long>(length.count()), baseline / 1024.0, static_cast<long>(warmUp.count()),
              end / 1024.0, growthMb);
  std::printf("soak: still answering at the end: %s; closed with status %d\n", answering ? "yes" : "NO",
              status.exited ? status.code : -1);
  return growthMb < 1.0 && answering && status.exited && status.code == 0 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--soak") == 0) return Soak(seconds(std::atol(argv[2])));
  if (argc == 3 && std::strcmp(argv[1], "--seconds") == 0) return Measure(seconds(std::atol(argv[2])));
  if (argc == 1) return Measure(10s);
  if (argc == 2 && std::strcmp(argv[1], "--start") == 0) {  // start to first frame alone, against the floor
    const auto [game, floor] = MillisToFirstFrame();
    std::printf("start to first frame: %.0f ms, the floor %.0f ms: the floor + %.0f ms\n", game, floor, game - floor);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--cpu") == 0) {  // the idle cost alone, against the floor
    PrintCpu(RunSideBySide(seconds(std::atol(argv[2]))));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--untouched") == 0) return MeasureUntouched(seconds(std::atol(argv[2])));
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--sound") == 0) {  // the sound figures alone
    PrintSound(MeasureSound(seconds(std::atol(argv[2])), argc == 4 ? argv[3] : ""));
    return 0;
  }
  std::fprintf(stderr, "usage: measure [--seconds N | --start | --cpu SECONDS | --sound SECONDS [PipeWire|PulseAudio|Wine] | --untouched SECONDS | --soak SECONDS]\n");
  return 2;
}

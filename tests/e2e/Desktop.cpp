/*
 * Starts the desktop the end-to-end tests play on, as child processes in temporary folders, and
 * reads back what the game did there. A window manager, a sound server, a Wayland compositor or a
 * session bus is spawned by its constructor, which polls until the server can be used and throws
 * when it does not get there in time; the destructor ends it. ClientEnv gives the environment that
 * points a program at that server. Screenshots, recordings, window placement and bus calls come
 * back as plain values for the tests to check. What shows on X, input included, goes through the
 * one connection of SharedServer().
 */
#include "Desktop.h"

#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/Resources.h"

namespace {
using namespace std::chrono_literals;

// Asks first and forces later: SIGTERM, three seconds to leave, then KillNow. The guard matters,
// since kill() with 0 or -1 signals a whole group of processes instead of one. Setting pid to -1
// makes a second Stop do nothing.
void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (!Wait(pid, 3000ms).exited) KillNow(pid);
  pid = -1;
}

// Starts argv[0] from PATH with the environment changes, its stdout into a pipe whose reading end
// comes back in readFd; -1 when it cannot start.
pid_t SpawnReading(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env, int& readFd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;  // the child keeps only the end made its stdout
  const pid_t pid = Spawn(argv, Environment(env), "/dev/null", fds[1]);
  // The parent's copy of the writing end must go, or read() on the other end would never report
  // the end of the output once the child is done.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  // From here the caller owns the descriptor and has to close it.
  readFd = fds[0];
  return pid;
}

// Matches the class half of WM_CLASS exactly. Xlib allocates both strings of the hint, so they are
// freed for a window that does not match as well.
Window FindByClass(Display* dpy, const std::string& wanted) {
  return FindWindow(dpy, DefaultRootWindow(dpy), [&](Window w) {
    XClassHint hint{};
    if (!XGetClassHint(dpy, w, &hint)) return false;
    const bool match = hint.res_class && wanted == hint.res_class;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return match;
  });
}
}  // namespace

TempDir::TempDir(const std::string& stem) {
  std::string pattern = "/tmp/plokplok-" + stem + "-XXXXXX";
  // mkdtemp writes the name it chose over the six X's in place, so pattern holds the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for " + stem);
  FPath = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failure there; the other overload would throw out of a
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

// Gives the command's stdout, or an empty string when it cannot start, does not exit within the
// limit or exits with a code other than 0. A command that succeeds silently also gives an empty
// string, so a caller testing for empty needs a command that prints something.
std::string CommandOutput(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
  int fd = -1;
  const pid_t pid = SpawnReading(argv, env, fd);
  if (pid < 0) return "";
  std::string out;
  char buffer[4096];
  // The pipe is drained before the wait: a child that fills it blocks in write() and would never
  // exit. The ten seconds below therefore count only from the end of its output.
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  const ExitStatus status = Wait(pid, 10s);
  return status.exited && status.code == 0 ? out : "";
}

WindowManager::WindowManager() : FHome("openbox") {
  Display* dpy = SharedServer().Connection();
  // Home and the XDG folders lie in the temporary folder, so the settings of whoever runs the
  // tests do not change how windows are framed.
  FPid = Spawn({"openbox", "--sm-disable"},
               Environment({{"DISPLAY", SharedServer().Name()}, {"HOME", FHome.Path()},
                            {"XDG_CONFIG_HOME", FHome.Path() + "/config"}, {"XDG_CACHE_HOME", FHome.Path() + "/cache"},
                            {"XDG_DATA_HOME", FHome.Path() + "/data"}}),
               "/dev/null");
  // A window manager announces itself with a check window on the root, but openbox does that
  // before the rest of its start-up, and a window mapped meanwhile may never be managed (its
  // program then waits for it to show for ever). Ready is when it has framed a window mapped now.
  Window probe = 0;
  const bool ready = WaitUntil([&] { return !WindowLongs(dpy, DefaultRootWindow(dpy), "_NET_SUPPORTING_WM_CHECK").empty(); }, 10s) &&
                     WaitUntil([&] {
                       // A probe mapped too early may stay unframed for good, so each attempt
                       // drops the last one and maps a fresh one. An attempt lasts up to a second,
                       // and the attempts together up to twenty.
                       if (probe) XDestroyWindow(dpy, probe);
                       probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
                       XMapWindow(dpy, probe);
                       XSync(dpy, False);
                       return WaitUntil([&] {
                         Window root = 0, parent = 0, *children = nullptr;
                         unsigned count = 0;
                         if (!XQueryTree(dpy, probe, &root, &parent, &children, &count)) return false;
                         if (children) XFree(children);
                         // Framing a window means giving it a new parent, the frame; until then
                         // its parent is the root.
                         return parent != root;
                       }, 1s);
                     }, 20s);
  if (probe) XDestroyWindow(dpy, probe);
  XSync(dpy, False);
  // Checked only after the probe is destroyed, so that a failed start leaves no stray window on
  // the shared server.
  if (FPid < 0 || !ready) throw std::runtime_error("openbox did not start");
}

WindowManager::~WindowManager() {
  Stop(FPid);
  // The next window manager must not see this one's announcement.
  Display* dpy = SharedServer().Connection();
  XDeleteProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False));
  XSync(dpy, False);
}

MonitorRecording::MonitorRecording(const std::map<std::string, std::string>& env, const std::string& source) {
  // Small blocks, so the time a block arrives is close to the time its samples were played.
  int fd = -1;
  FPid = SpawnReading({"parec", "--device=" + source, "--raw", "--format=s16le", "--rate=44100", "--channels=1",
                       "--latency-msec=5"},
                      env, fd);
  if (FPid < 0) throw std::runtime_error("cannot start parec");
  // The reader thread takes over the descriptor and closes it when the stream ends.
  FReader = std::thread([this, fd] { Read(fd); });
  // 4410 samples are a tenth of a second at 44100 Hz, so the recording is known to run before a
  // test makes its first sound.
  if (!WaitFor(4410, 5s)) throw std::runtime_error("parec records nothing");
}

MonitorRecording::~MonitorRecording() {
  // Stopping parec closes the writing end of the pipe, which ends the loop in Read. Joining first
  // would wait for a thread that still has data coming.
  Stop(FPid);
  if (FReader.joinable()) FReader.join();
}

// Runs on the reader thread, which is why samples and arrivals are touched only under FMutex here
// and in the getters.
void MonitorRecording::Read(int fd) {
  std::vector<char> buffer(4096);
  std::string partial;
  for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;) {
    // Taken before the lock, so a getter that is copying the samples does not make the block look
    // later than it was.
    const auto now = std::chrono::steady_clock::now();
    partial.append(buffer.data(), static_cast<std::size_t>(n));
    // A read may end in the middle of a sample. Of 5 bytes, whole is 2, so 4 bytes are stored and
    // the fifth stays in partial, to be completed by the next block.
    const std::size_t whole = partial.size() / 2;
    std::lock_guard lock(FMutex);
    const std::size_t at = FSamples.size();
    FSamples.resize(at + whole);
    std::memcpy(FSamples.data() + at, partial.data(), whole * 2);
    partial.erase(0, whole * 2);
    // Records the sample count after this block, that is, one past the index of its last sample;
    // ArrivalOf relies on these ends never going down.
    FArrivals.emplace_back(FSamples.size(), now);
  }
  close(fd);
}

// The index the next sample will get: taken before an action, it tells where in the recording to
// look for the sound of it.
std::size_t MonitorRecording::Mark() const {
  std::lock_guard lock(FMutex);
  return FSamples.size();
}

std::vector<std::int16_t> MonitorRecording::Samples() const {
  std::lock_guard lock(FMutex);
  return FSamples;
}

// Finds the first block that ends beyond the index. With blocks ending at 200 and 500, sample 199
// belongs to the first and sample 200 to the second. The time is that of the whole block, and a
// sample not yet recorded has none.
std::optional<std::chrono::steady_clock::time_point> MonitorRecording::ArrivalOf(std::size_t index) const {
  std::lock_guard lock(FMutex);
  for (const auto& [end, when] : FArrivals)
    if (index < end) return when;
  return std::nullopt;
}

bool MonitorRecording::WaitFor(std::size_t count, std::chrono::milliseconds limit) const {
  return WaitUntil([&] { return Mark() >= count; }, limit);
}

// When a constructor throws, the destructor of the object does not run, so the processes already
// in FPids have to be ended in the handler.
SoundServer::SoundServer(Kind kind) : FKind(kind), FRuntime(kind == Kind::PipeWire ? "pipewire" : "pulse") {
  try {
    Start();
  } catch (...) {
    Kill();  // what did start goes with the half-made server
    throw;
  }
}

SoundServer::~SoundServer() {
  // Last started, first stopped: the later processes are clients of the earlier ones.
  for (auto pid = FPids.rbegin(); pid != FPids.rend(); ++pid) Stop(*pid);
}

// Serves both kinds alike, since pipewire-pulse listens on the same pulse/native path as
// PulseAudio does.
std::map<std::string, std::string> SoundServer::ClientEnv() const {
  return {{"XDG_RUNTIME_DIR", FRuntime.Path()},
          {"PULSE_SERVER", "unix:" + FRuntime.Path() + "/pulse/native"},
          {"PULSE_COOKIE", FRuntime.Path() + "/cookie"},
          {"PIPEWIRE_RUNTIME_DIR", FRuntime.Path()},
          {"PIPEWIRE_REMOTE", "pipewire-0"},
          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + FRuntime.Path() + "/bus"}};
}

void SoundServer::Start() {
  // Does nothing while the server runs. Kill empties FPids, so a Start after it brings the server
  // back on the same paths, and an environment from ClientEnv stays valid.
  if (!FPids.empty()) return;
  std::filesystem::create_directories(FRuntime.Path() + "/home");
  if (FKind == Kind::PipeWire)
    StartPipeWire();
  else
    StartPulseAudio();
}

void SoundServer::StartPulseAudio() {
  // No configuration but these modules: a local socket open to this user, and a sink that plays
  // into nothing, made the default.
  const pid_t pid = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                           "--load=module-native-protocol-unix auth-anonymous=1",
                           "--load=module-null-sink sink_name=null rate=44100", "--load=module-always-sink"},
                          Environment({{"XDG_RUNTIME_DIR", FRuntime.Path()}, {"HOME", FRuntime.Path() + "/home"},
                                       {"DISPLAY", ""}, {"DBUS_SESSION_BUS_ADDRESS", ""}}),
                          "/dev/null");
  if (pid < 0) throw std::runtime_error("cannot start pulseaudio");
  // Noted before the wait, so that a server which never answers is still found by Kill.
  FPids.push_back(pid);
  if (!WaitUntil([&] { return !CommandOutput({"pactl", "info"}, ClientEnv()).empty(); }, 10s))
    throw std::runtime_error("pulseaudio did not answer");
  CommandOutput({"pactl", "set-default-sink", "null"}, ClientEnv());
}

void SoundServer::StartPipeWire() {
  // Each waits for the one before: wireplumber needs the bus and pipewire's socket, and
  // pipewire-pulse answers only once the session manager runs.
  const auto env = Environment({{"XDG_RUNTIME_DIR", FRuntime.Path()}, {"HOME", FRuntime.Path() + "/home"},
                                {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"PIPEWIRE_RUNTIME_DIR", ""},
                                {"PIPEWIRE_REMOTE", ""}, {"PULSE_SERVER", ""},
                                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + FRuntime.Path() + "/bus"}});
  // Starts one process and waits until its socket appears in the runtime folder. An empty socket
  // name means no wait, as for wireplumber; the pactl checks further down cover that one.
  const auto start = [&](const std::vector<std::string>& argv, const std::string& socket) {
    const pid_t pid = Spawn(argv, env, "/dev/null");
    if (pid < 0) throw std::runtime_error("cannot start " + argv[0]);
    FPids.push_back(pid);
    if (!socket.empty() && !WaitUntil([&] { return std::filesystem::exists(FRuntime.Path() + "/" + socket); }, 10s))
      throw std::runtime_error(argv[0] + " did not start");
  };
  start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + FRuntime.Path() + "/bus"}, "bus");
  start({"pipewire"}, "pipewire-0");
  start({"wireplumber"}, "");
  start({"pipewire-pulse"}, "pulse/native");
  if (!WaitUntil([&] { return !CommandOutput({"pactl", "info"}, ClientEnv()).empty(); }, 10s))
    throw std::runtime_error("pipewire-pulse did not answer");
  // On success pactl prints the index of the new module, so no output means it was not loaded.
  if (CommandOutput({"pactl", "load-module", "module-null-sink", "sink_name=null"}, ClientEnv()).empty())
    throw std::runtime_error("pipewire-pulse made no null sink");
  // The sink shows once wireplumber has seen it, and only then can it be made the default.
  const bool sink = WaitUntil([&] {
    // Asked anew in each round, because a request made before the sink is known has no effect; the
    // answer is then read back, with the newline pactl ends it with.
    CommandOutput({"pactl", "set-default-sink", "null"}, ClientEnv());
    return CommandOutput({"pactl", "get-default-sink"}, ClientEnv()) == "null\n";
  }, 10s);
  if (!sink) throw std::runtime_error("the null sink never became the default");
}

void SoundServer::Kill() {
  // No SIGTERM here: the processes get no chance to say goodbye to their clients, unlike in the
  // destructor.
  for (auto pid = FPids.rbegin(); pid != FPids.rend(); ++pid) KillNow(*pid);
  FPids.clear();
}

// pactl's short list has one line per playing stream, so the newlines are the count. After Kill it
// is -1, which tells a dead server from a silent one.
int SoundServer::SinkInputs() const {
  if (FPids.empty()) return -1;
  const std::string out = CommandOutput({"pactl", "list", "short", "sink-inputs"}, ClientEnv());
  return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
}

// Width and height come in logical units, while FWidth and FHeight are pixels of the output's X
// window: 1000 by 700 at scale 2 makes a window of 2000 by 1400. Screenshots and pointer positions
// use these pixels.
Compositor::Compositor(int scale, int width, int height, Kind kind)
    : FRuntime("weston"), FScale(scale), FWidth(width * scale), FHeight(height * scale) {
  Display* dpy = SharedServer().Connection();
  const auto env = Environment({{"DISPLAY", SharedServer().Name()}, {"XDG_RUNTIME_DIR", FRuntime.Path()},
                                {"HOME", FRuntime.Path()}, {"WAYLAND_DISPLAY", ""}});
  // How to find the output's window depends on the compositor: weston's by its class, KWin's by
  // its title.
  std::function<Window()> output;
  if (kind == Kind::Weston) {
    FPid = Spawn({"weston", "--backend=x11-backend.so", "--socket=wayland-plok", "--width=" + std::to_string(width),
                  "--height=" + std::to_string(height), "--scale=" + std::to_string(scale), "--use-pixman",
                  "--idle-time=0", "--debug"},
                 env, FRuntime.Path() + "/weston.log");
    output = [dpy] { return FindByClass(dpy, "Weston Compositor"); };
  } else {
    // KWin takes its name from its program's: the copy keeps it.
    const std::string program = FRuntime.Path() + "/bin/kwin_wayland";
    std::filesystem::create_directories(FRuntime.Path() + "/bin");
    std::filesystem::copy_file("/usr/bin/kwin_wayland", program);
    // KWin 6 takes an output's scale from its own settings, choosing 1 for one of unknown size
    // whatever --scale says: the output's settings are written first. KWin 5 reads no such file.
    std::filesystem::create_directories(FRuntime.Path() + "/.config");
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before KWin starts and reads it. The mode is in pixels, unlike the width and height on
    // KWin's command line.
    std::ofstream(FRuntime.Path() + "/.config/kwinoutputconfig.json")
        << R"([{"name": "outputs", "data": [{"connectorName": "X11-0", "mode": {"width": )" << FWidth
        << R"(, "height": )" << FHeight << R"(, "refreshRate": 60000}, "scale": )" << scale
        << R"(}]}, {"name": "setups", "data": [{"lidClosed": false, "outputs": [{"enabled": true, )"
        << R"("outputIndex": 0, "position": {"x": 0, "y": 0}, "priority": 0}]}]}])";
    FPid = Spawn({program, "--x11-display", SharedServer().Name(), "--width", std::to_string(width),
                  "--height", std::to_string(height), "--scale", std::to_string(scale), "--socket", "wayland-plok",
                  "--no-lockscreen", "--no-global-shortcuts"},
                 env, FRuntime.Path() + "/kwin.log");
    output = [dpy] {
      return FindWindow(dpy, DefaultRootWindow(dpy), [dpy](Window w) {
        // "KDE Wayland Compositor (wayland-plok) - …" in KWin 5, without the socket's name in 6.
        return WindowProperty(dpy, w, "_NET_WM_NAME", "UTF8_STRING").rfind("KDE Wayland Compositor", 0) == 0;
      });
    };
  }
  // The socket alone is not enough: the window must also be on screen and at its full pixel width,
  // or the first screenshots and positions would be off.
  const bool ready = WaitUntil([&] {
    if (!std::filesystem::exists(FRuntime.Path() + "/wayland-plok")) return false;
    FOutput = output();
    XWindowAttributes a;
    return FOutput != 0 && XGetWindowAttributes(dpy, FOutput, &a) && a.map_state == IsViewable && a.width == FWidth;
  }, 20s);
  if (FPid < 0 || !ready) throw std::runtime_error(kind == Kind::Weston ? "weston did not start" : "KWin did not start");
  // The compositor follows the pointer from the moment it enters the output's window; the
  // server's pointer starts in the middle of the screen, inside that window, so it is moved out.
  EnterAt(-10, -10);
}

// Takes the pointer out of the window, ten pixels past its lower right corner, then to the point,
// so the compositor sees it enter anew. With the window at (100, 50) and 1600 by 1200 pixels, it
// first goes to (1710, 1260). A negative coordinate leaves it outside.
void Compositor::EnterAt(int x, int y) const {
  Display* dpy = SharedServer().Connection();
  int rx = 0, ry = 0;
  Window child = 0;
  XTranslateCoordinates(dpy, FOutput, DefaultRootWindow(dpy), FWidth, FHeight, &rx, &ry, &child);
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rx + 10, ry + 10, CurrentTime);
  if (x >= 0 && y >= 0) {
    XTranslateCoordinates(dpy, FOutput, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rx, ry, CurrentTime);
  }
  XSync(dpy, False);
}

// Two pixels inside the corner: still on the output, but out of the way of what is looked at.
void Compositor::ParkPointer() const { EnterAt(FWidth - 2, FHeight - 2); }

// Waits until the game's own cursor is seen at the point, then presses. It presses even when five
// seconds pass without it; the result tells which it was.
bool Compositor::PressOnGame(int x, int y) const {
  EnterAt(x, y);
  // The reticle's green cross at the point, give or take a logical pixel (weston 14 keeps the
  // half pixel of a press between two logical ones) and the smoothing of an enlarged cursor.
  const bool pointed = WaitUntil([&] {
    const Screenshot shot = Shoot();
    // At scale 2 this searches 8 pixels each way. Points beyond the shot are skipped, so a shot
    // that failed, with size 0, only means another try.
    for (int dy = -4 * FScale; dy <= 4 * FScale; ++dy)
      for (int dx = -4 * FScale; dx <= 4 * FScale; ++dx) {
        if (x + dx < 0 || y + dy < 0 || x + dx >= shot.width || y + dy >= shot.height) continue;
        if (ReticleGreen(shot.At(x + dx, y + dy))) return true;
      }
    return false;
  }, std::chrono::seconds(5));
  Press(x, y);
  return pointed;
}

Compositor::~Compositor() { Stop(FPid); }

void Compositor::Kill() { KillNow(FPid); }

// The blank DISPLAY keeps the game off the X server that the compositor itself is shown on.
std::map<std::string, std::string> Compositor::ClientEnv() const {
  return {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-plok"}, {"XDG_RUNTIME_DIR", FRuntime.Path()}};
}

// Reads the output back through X, after the compositor has drawn it with the cursor and any
// decorations. The result has size 0 when X gives no image.
Screenshot Compositor::Shoot() const {
  Display* dpy = SharedServer().Connection();
  Screenshot shot;
  XImage* image = XGetImage(dpy, FOutput, 0, 0, static_cast<unsigned>(FWidth), static_cast<unsigned>(FHeight), AllPlanes, ZPixmap);
  if (!image) return shot;
  shot.width = FWidth;
  shot.height = FHeight;
  shot.rgb.resize(static_cast<std::size_t>(FWidth * FHeight));
  // XGetPixel copes with the image's byte order and row padding; the mask leaves 0xRRGGBB.
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) shot.rgb[static_cast<std::size_t>(y * FWidth + x)] = XGetPixel(image, x, y) & 0xFFFFFF;
  XDestroyImage(image);
  return shot;
}

// Finds the field by its bottom row: going up from the bottom, the first run of pure black exactly
// as long as the field is wide. At scale 1, a run ending just before x = 900 on row 699 gives the
// origin (100, 100). The bottom row must be black from edge to edge for this. Sizes of 0 or less
// mean 800 by 600 times the scale.
std::optional<std::pair<int, int>> Compositor::FieldOrigin(int fieldWidth, int fieldHeight) const {
  const Screenshot shot = Shoot();
  const int width = fieldWidth > 0 ? fieldWidth : 800 * FScale, height = fieldHeight > 0 ? fieldHeight : 600 * FScale;
  for (int y = shot.height - 1; y >= height - 1; --y) {
    int run = 0;
    // x goes one past the last column so that a run reaching the right edge is also ended and
    // measured.
    for (int x = 0; x <= shot.width; ++x) {
      if (x < shot.width && shot.At(x, y) == 0) {
        ++run;
        continue;
      }
      if (run == width) return std::make_pair(x - width, y - (height - 1));
      run = 0;
    }
  }
  return std::nullopt;
}

void Compositor::Press(int x, int y, unsigned button) const {
  Display* dpy = SharedServer().Connection();
  EnterAt(x, y);
  XTestFakeButtonEvent(dpy, button, True, CurrentTime);
  XTestFakeButtonEvent(dpy, button, False, CurrentTime);
  // XSync returns only when the server has processed the motion and both button events.
  XSync(dpy, False);
}

Screenshot Crop(const Screenshot& shot, std::pair<int, int> origin, int scale) {
  return CropArea(shot, origin, 800 * scale, 600 * scale);
}

// The origin may lie partly outside the shot: with -5 as its x, the first five columns keep the
// zero that resize gave them.
Screenshot CropArea(const Screenshot& shot, std::pair<int, int> origin, int width, int height) {
  Screenshot out;
  out.width = width;
  out.height = height;
  out.rgb.resize(static_cast<std::size_t>(out.width * out.height));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const int sx = origin.first + x, sy = origin.second + y;
      if (sx >= 0 && sy >= 0 && sx < shot.width && sy < shot.height)  // black where the shot has nothing
        out.rgb[static_cast<std::size_t>(y * out.width + x)] = shot.At(sx, sy);
    }
  return out;
}

SessionBus::SessionBus() : FDir("plokplok-bus") {
  const std::string address = "unix:path=" + FDir.Path() + "/bus";
  FDaemon = Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address}, Environment({}),
                  FDir.Path() + "/daemon.log");
  if (FDaemon < 0 || !WaitUntil([&] { return std::filesystem::exists(FDir.Path() + "/bus"); }, 5s))
    throw std::runtime_error("dbus-daemon did not start");
  // The monitor writes straight into this file and Calls reads it from there. The parent's
  // descriptor is closed once the child has its own.
  const int out = open((FDir.Path() + "/calls").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  FMonitor = Spawn({"dbus-monitor", "--address", address, "type='method_call'"}, Environment({}),
                   FDir.Path() + "/monitor.log", out);
  close(out);
  // The monitor is listening once it has become a monitor: its own call to do so shows first.
  if (FMonitor < 0 || !WaitUntil([&] { return Calls().find("BecomeMonitor") != std::string::npos ||
                                               std::filesystem::file_size(FDir.Path() + "/calls") > 0; }, 5s))
    throw std::runtime_error("dbus-monitor did not start");
}

SessionBus::~SessionBus() {
  // The monitor goes first, while the bus it listens on still exists.
  Stop(FMonitor);
  Stop(FDaemon);
}

std::map<std::string, std::string> SessionBus::ClientEnv() const {
  return {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + FDir.Path() + "/bus"}};
}

// Reads the whole log since the bus started, so a test looking for a new call has to compare with
// what was there before.
std::string SessionBus::Calls() const {
  std::ifstream in(FDir.Path() + "/calls");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The window manager keeps this property on the root; 0 means that it is missing or names no
// window.
Window ActiveWindow(Display* dpy) {
  const auto active = WindowLongs(dpy, DefaultRootWindow(dpy), "_NET_ACTIVE_WINDOW");
  return active.empty() ? 0 : static_cast<Window>(active[0]);
}

std::vector<std::string> AtomNames(Display* dpy, Window w, const char* property) {
  std::vector<std::string> names;
  for (const long atom : WindowLongs(dpy, w, property)) {
    char* name = XGetAtomName(dpy, static_cast<Atom>(atom));
    if (name) names.emplace_back(name);
    XFree(name);
  }
  return names;
}

// How well a sound resource shows in the recording within half a second after `from`: the best
// normalized correlation of one of the 46 ms pieces of its first 0.19 s with any stretch there.
// A sound still playing from an earlier shot may come first; the new one cuts it off anywhere.
// Pieces this short leave a clean one when a monitor recording has a dropout on a loaded
// machine, and are long enough that the two sounds, an octave apart, never pass for each other.
double Likeness(const std::vector<std::int16_t>& recorded, std::size_t from, const char* resource) {
  // The first 44 bytes are the WAVE header. The four pieces take 8192 samples, so the resource
  // needs at least 16428 bytes.
  const auto bytes = vcl::FindResource(vcl::HInstance, resource);
  constexpr std::size_t Length = 2048, Pieces = 4, Window = 22'050;
  std::vector<std::int16_t> wave(Length * Pieces);
  std::memcpy(wave.data(), bytes.data() + 44, wave.size() * 2);
  double best = 0;
  for (std::size_t piece = 0; piece < Pieces; ++piece) {
    const std::int16_t* w = wave.data() + piece * Length;
    double ww = 0;
    for (std::size_t i = 0; i < Length; ++i) ww += static_cast<double>(w[i]) * w[i];
    // Tries each start within 22050 samples, half a second, as long as a full piece fits; with too
    // short a recording the result stays 0. A full search is about 181 million multiply-and-add
    // steps, so it is better called once per sound than in a polling loop.
    for (std::size_t at = from; at < from + Window && at + Length <= recorded.size(); ++at) {
      double rw = 0, rr = 0;
      for (std::size_t i = 0; i < Length; ++i) {
        const double r = recorded[at + i];
        rw += r * w[i];
        rr += r * r;
      }
      // Dividing by both energies takes the volume out: a copy at half volume has rw = ww / 2 and
      // rr = ww / 4, which still gives 1. Silence has no energy and is skipped, since it would
      // divide 0 by 0.
      if (rr > 0 && ww > 0) best = std::max(best, rw / std::sqrt(rr * ww));
    }
  }
  return best;
}

namespace {
// Start gives the same number to setpriv as text; the two must agree, or sway could not write to
// its own folder.
constexpr uid_t Nobody = 65534;  // sway refuses to run as root
}

// The first output's 2560 by 1600 pixels at scale 2 are 1280 by 800 logical units, so the second
// begins at x = 1280, right beside it. The different scales let a window change scale by moving
// across.
TilingCompositor::TilingCompositor(bool xwayland) : FRuntime("sway") {
  Start("output HEADLESS-1 resolution 2560x1600 position 0 0 scale 2\n"
        "output HEADLESS-2 resolution 1600x1200 position 1280 0 scale 1\nfocus output HEADLESS-1\n",
        {{"WLR_BACKENDS", "headless"}, {"WLR_HEADLESS_OUTPUTS", "2"}, {"WLR_LIBINPUT_NO_DEVICES", "1"}}, xwayland);
}

TilingCompositor::TilingCompositor(const std::string& outputs, int count) : FRuntime("sway") {
  Start(outputs, {{"WLR_BACKENDS", "headless"}, {"WLR_HEADLESS_OUTPUTS", std::to_string(count)}, {"WLR_LIBINPUT_NO_DEVICES", "1"}},
        false);
}

TilingCompositor::TilingCompositor(Nested output) : FRuntime("sway") {
  Display* dpy = SharedServer().Connection();
  const auto children = [dpy] {
    Window root = 0, parent = 0, *list = nullptr;
    unsigned n = 0;
    std::vector<Window> all;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &list, &n)) all.assign(list, list + n);
    if (list) XFree(list);
    return all;
  };
  // Listed before sway starts, so that a window absent from this list can be taken for its output.
  const std::vector<Window> before = children();
  char scale[32];
  // %g writes 2 as "2" and 1.5 as "1.5", without the trailing zeros of std::to_string.
  std::snprintf(scale, sizeof scale, "%g", output.scale);
  Start("output X11-1 resolution " + std::to_string(output.width) + "x" + std::to_string(output.height) + " position 0 0 scale " +
            scale + "\n",
        {{"WLR_BACKENDS", "x11"}, {"WLR_X11_OUTPUTS", "1"}, {"DISPLAY", SharedServer().Name()}}, false);
  // The output is the X window sway added, once it has its size.
  const bool shown = WaitUntil([&] {
    for (const Window w : children()) {
      XWindowAttributes a;
      if (std::find(before.begin(), before.end(), w) == before.end() && XGetWindowAttributes(dpy, w, &a) &&
          a.map_state == IsViewable && a.width == output.width && a.height == output.height)
        FOutput = w;
    }
    return FOutput != 0;
  }, 10s);
  if (!shown) throw std::runtime_error("sway showed no output window");
}

void TilingCompositor::Start(const std::string& outputs, const std::map<std::string, std::string>& backend, bool xwayland) {
  const std::string config = FRuntime.Path() + "/config";
  std::ofstream(config) << outputs << "xwayland " << (xwayland ? "enable" : "disable") << "\n";
  // Giving files away takes root, so the tests must run as root here. sway then runs as the other
  // user and has to create its sockets in this folder.
  if (chown(FRuntime.Path().c_str(), Nobody, Nobody) != 0 || chown(config.c_str(), Nobody, Nobody) != 0)
    throw std::runtime_error("cannot give sway its runtime folder");
  std::map<std::string, std::string> env{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_RUNTIME_DIR", FRuntime.Path()},
                                         {"HOME", FRuntime.Path()}, {"WLR_RENDERER", "pixman"}};
  // The backend's entries come last so that they win: the nested output needs the DISPLAY blanked
  // above.
  for (const auto& [name, value] : backend) env[name] = value;
  // setpriv changes the user and then becomes sway in the same process, so FPid is sway's own and
  // Stop reaches it.
  FPid = Spawn({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "sway", "-c", config}, Environment(env),
               FRuntime.Path() + "/sway.log");
  // Both sockets are needed: one for the swaymsg calls, the other for the game and for grim.
  if (FPid < 0 || !WaitUntil([&] { return !Ipc().empty() && std::filesystem::exists(FRuntime.Path() + "/wayland-1"); }, 20s))
    throw std::runtime_error("sway did not start");
}

// Only the constructor for a nested output sets FOutput, so this and Press are of use with that
// one alone; headless outputs have no X window.
void TilingCompositor::ParkPointer() const {
  XWindowAttributes a;
  Display* dpy = SharedServer().Connection();
  if (!XGetWindowAttributes(dpy, FOutput, &a)) return;
  int rx = 0, ry = 0;
  Window child = 0;
  XTranslateCoordinates(dpy, FOutput, DefaultRootWindow(dpy), a.width - 2, a.height - 2, &rx, &ry, &child);
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rx, ry, CurrentTime);
  XSync(dpy, False);
}

// Goes straight to the point in the output's pixels, without leaving the window first as
// Compositor::Press does.
void TilingCompositor::Press(int x, int y, unsigned button) const {
  Display* dpy = SharedServer().Connection();
  int rx = 0, ry = 0;
  Window child = 0;
  XTranslateCoordinates(dpy, FOutput, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), rx, ry, CurrentTime);
  XTestFakeButtonEvent(dpy, button, True, CurrentTime);
  XTestFakeButtonEvent(dpy, button, False, CurrentTime);
  XSync(dpy, False);
}

TilingCompositor::~TilingCompositor() { Stop(FPid); }

// sway puts its user and process numbers into the socket's name, so it is looked up by its
// beginning. Empty while there is none.
std::string TilingCompositor::Ipc() const {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(FRuntime.Path(), ignored))
    if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) return entry.path().string();
  return "";
}

std::map<std::string, std::string> TilingCompositor::ClientEnv() const {
  return {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", FRuntime.Path()}};
}

// Positions are relative to the output the window is on: with an output at x = 1280, a container
// at 1300 and its content 2 further in, x is 22. A window counts as floating when it or a
// container around it floats. A Wayland window is known by its app_id, one through Xwayland by its
// class.
std::optional<TilingCompositor::Placement> TilingCompositor::GameWindow() const {
  // sway's tree is JSON; Python reads it.
  const std::string found = CommandOutput(
      {"python3", "-c",
       "import json, subprocess, sys\n"
       "tree = json.loads(subprocess.run(['swaymsg', '-s', sys.argv[1], '-t', 'get_tree', '-r'],"
       " capture_output=True, check=True).stdout)\n"
       "def walk(node, floating, origin):\n"
       "    if node.get('type') == 'output': origin = node['rect']\n"
       "    if node.get('app_id') == 'org.example.plokplok' or (node.get('window_properties') or {}).get('class') == 'plokplok':\n"
       "        r = node['rect']; w = node['window_rect']; d = node.get('deco_rect') or {'height': 0}\n"
       "        print(int(floating), r['x'] + w['x'] - origin['x'], r['y'] + w['y'] - origin['y'], w['width'], w['height'],"
       " r['y'] - d['height'] - origin['y'], node.get('shell', ''))\n"
       "    for child in node.get('nodes', []): walk(child, floating, origin)\n"
       "    for child in node.get('floating_nodes', []): walk(child, True, origin)\n"
       "walk(tree, False, {'x': 0, 'y': 0})\n",
       Ipc()},
      {});
  Placement p;
  int floating = 0;
  char shell[32] = "";
  // Six numbers are required and the shell's name is optional. No window means empty output and so
  // no result; of several windows, the first line counts.
  if (std::sscanf(found.c_str(), "%d %d %d %d %d %d %31s", &floating, &p.x, &p.y, &p.width, &p.height, &p.frameTop,
                  shell) < 6)
    return std::nullopt;
  p.floating = floating != 0;
  p.shell = shell;
  return p;
}

void TilingCompositor::MoveGameTo(const std::string& output) const {
  CommandOutput({"swaymsg", "-s", Ipc(), "[app_id=org.example.plokplok]", "move", "container", "to", "output", output}, {});
}

// The command becomes a child of sway and takes on its user and environment, including the DISPLAY
// of Xwayland when that is enabled, which ClientEnv leaves blank.
void TilingCompositor::Exec(const std::string& command) const {
  CommandOutput({"swaymsg", "-s", Ipc(), "exec", command}, {});
}

// Two requests because the game's window has an app_id or a class depending on how it is shown;
// the one that matches nothing fails, and its result is ignored.
void TilingCompositor::CloseGame() const {
  CommandOutput({"swaymsg", "-s", Ipc(), "[app_id=org.example.plokplok]", "kill"}, {});
  CommandOutput({"swaymsg", "-s", Ipc(), "[class=plokplok]", "kill"}, {});
}

Screenshot TilingCompositor::Shoot(const std::string& output) const {
  Screenshot shot;
  const std::string file = FRuntime.Path() + "/shot.png";
  // grim prints nothing when it succeeds, so the file decides whether there is a picture.
  if (CommandOutput({"grim", "-t", "png", "-o", output, file}, ClientEnv()).empty() && !std::filesystem::exists(file))
    return shot;
  SDL_Surface* loaded = IMG_Load(file.c_str());
  // Removed at once, or a later grim that fails would seem to have made this picture.
  std::filesystem::remove(file);
  if (loaded == nullptr) return shot;
  SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
  SDL_FreeSurface(loaded);
  if (image == nullptr) return shot;
  shot.width = image->w;
  shot.height = image->h;
  shot.rgb.resize(static_cast<std::size_t>(image->w * image->h));
  // Rows lie pitch bytes apart, which can be more than the width times four, so each row's address
  // is worked out in bytes before it is read as pixels.
  for (int y = 0; y < image->h; ++y)
    for (int x = 0; x < image->w; ++x)
      shot.rgb[static_cast<std::size_t>(y * image->w + x)] =
          reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(image->pixels) + y * image->pitch)[x] & 0xFFFFFF;
  SDL_FreeSurface(image);
  return shot;
}

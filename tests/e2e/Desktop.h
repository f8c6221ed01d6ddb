// The desktop components a player's session has, each started privately for a test and stopped
// with it: a window manager on the shared Xvfb, a PulseAudio server with a null sink, a Wayland
// compositor nested in the Xvfb.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <X11/extensions/XTest.h>

#include "XSession.h"

// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempDir {
public:
  explicit TempDir(const std::string& stem);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
};

// openbox managing the shared server, with its own home folder.
class WindowManager {
public:
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

private:
  TempDir FHome;
  pid_t FPid = -1;
};

// Samples recorded from a sink's monitor, with the time each block arrived.
class MonitorRecording {
public:
  MonitorRecording(const std::map<std::string, std::string>& env, const std::string& source);
  ~MonitorRecording();
  MonitorRecording(const MonitorRecording&) = delete;
  MonitorRecording& operator=(const MonitorRecording&) = delete;

  // The index of the next sample to arrive: samples from here on were played after this call
  // (give or take the recorder's few milliseconds of latency).
  std::size_t Mark() const;
  std::vector<std::int16_t> Samples() const;
  // When the sample at `index` arrived here; nullopt before it has.
  std::optional<std::chrono::steady_clock::time_point> ArrivalOf(std::size_t index) const;
  // Waits until the recording holds at least `count` samples; false on time-out.
  bool WaitFor(std::size_t count, std::chrono::milliseconds limit) const;

private:
  void Read(int fd);
  pid_t FPid = -1;
  std::thread FReader;
  mutable std::mutex FMutex;
  std::vector<std::int16_t> FSamples;
  std::vector<std::pair<std::size_t, std::chrono::steady_clock::time_point>> FArrivals;  // (end, when)
};

// A sound server with a null sink, named "null", as its default sink, in a private runtime folder:
// PulseAudio, or PipeWire as Debian's desktops run it (pipewire, wireplumber and pipewire-pulse on
// a session bus of their own), which answers PulseAudio clients too.
class SoundServer {
public:
  enum class Kind { PulseAudio, PipeWire };
  explicit SoundServer(Kind kind = Kind::PulseAudio);
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  // What a client needs to find this server (and only this one).
  std::map<std::string, std::string> ClientEnv() const;
  // The server's processes, for counting their CPU time.
  const std::vector<pid_t>& Pids() const { return FPids; }
  // Playback streams on the server now; -1 when it cannot be asked.
  int SinkInputs() const;
  // Records the null sink's monitor, mono at 44.1 kHz as the game's sounds are.
  MonitorRecording Record() const { return MonitorRecording(ClientEnv(), "null.monitor"); }
  void Kill();
  void Start();

private:
  void StartPulseAudio();
  void StartPipeWire();
  Kind FKind;
  TempDir FRuntime;
  std::vector<pid_t> FPids;  // in the order started
};

// A compositor nested in the shared Xvfb, showing its output as a window there: an output of
// width x height logical pixels at the scale given, so its window has that many times as many.
// weston with its x11 backend, or KDE's KWin with its (a copy of its program without the file
// capabilities Debian gives it, which some sandboxes refuse to start; no session bus and no
// Plasma shell, so its desktop is black and its windows have no title bar).
class Compositor {
public:
  enum class Kind { Weston, KWin };
  explicit Compositor(int scale = 1, int width = 1024, int height = 768, Kind kind = Kind::Weston);
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // What a client needs to reach this compositor and no X server.
  std::map<std::string, std::string> ClientEnv() const;
  // The compositor's whole output, read from its X window.
  Screenshot Shoot() const;
  // Where the top-left corner of the game's 800 x 600 field (at the output's scale) is in the
  // output: the black area exactly that wide whose bottom row is lowest. nullopt when none shows.
  // Of a field of another width (in device pixels) where one is given.
  std::optional<std::pair<int, int>> FieldOrigin(int width = 0, int height = 0) const;
  // Presses a button at a point of the output, through the X server.
  void Press(int x, int y, unsigned button = 1) const;
  // Puts the pointer in the output's bottom-right corner, away from every window. Until the
  // pointer first enters, weston keeps its own in the middle of the output.
  void ParkPointer() const;
  // Presses on the game at (x, y) of the output once the output shows the game's reticle there
  // (5 s at most; false where it did not show, the press made all the same): the compositor has
  // given the game the pointer by then. weston 14 nested in an X server drops the presses that
  // come in the first moments after the pointer first enters its output.
  bool PressOnGame(int x, int y) const;
  // Ends the compositor at once, as a crash does.
  void Kill();

private:
  // Moves the pointer out of the output, so that it enters it anew, and then to (x, y) of the
  // output when that is not negative.
  void EnterAt(int x, int y) const;
  TempDir FRuntime;
  pid_t FPid = -1;
  Window FOutput = 0;
  int FScale = 1;
  int FWidth = 1024, FHeight = 768;  // the output window's pixels
};

// sway, a tiling Wayland compositor, headless with two outputs side by side: HEADLESS-1 2560 x
// 1600 at scale 2 (so 1280 x 800 logical pixels), where windows open, and HEADLESS-2 1600 x 1200
// at scale 1. Run as an unprivileged user, as sway insists.
class TilingCompositor {
public:
  // With xwayland, sway runs XWayland beside itself as a desktop session does, so the programs it
  // starts (Exec) have both DISPLAY and WAYLAND_DISPLAY.
  explicit TilingCompositor(bool xwayland = false);
  // Nested in the shared X server instead: one output, X11-1, shown as an X window of width x
  // height device pixels at the scale given, whose pointer is the X server's (Press).
  struct Nested {
    int width = 1920, height = 1080;
    double scale = 2;
  };
  explicit TilingCompositor(Nested output);
  // Headless with outputs as sway's configuration lines give them ("output HEADLESS-1 ...").
  explicit TilingCompositor(const std::string& outputs, int count);
  ~TilingCompositor();
  TilingCompositor(const TilingCompositor&) = delete;
  TilingCompositor& operator=(const TilingCompositor&) = delete;

  // What a client needs to reach this compositor and no X server.
  std::map<std::string, std::string> ClientEnv() const;
  // The game's window as sway's tree has it: whether it floats, and its content's logical size
  // and place on its output; nullopt while it has none.
  struct Placement {
    bool floating = false;
    int x = 0, y = 0, width = 0, height = 0;
    int frameTop = 0;  // where its title bar begins
    std::string shell;  // "xdg_shell" for a native client, "xwayland" for an X11 one
  };
  std::optional<Placement> GameWindow() const;
  // The whole of an output in device pixels, taken with grim.
  Screenshot Shoot(const std::string& output = "HEADLESS-1") const;
  // Moves the game's window to the other output, as a player drags it there.
  void MoveGameTo(const std::string& output) const;
  // Starts a program as the session does, from sway itself.
  void Exec(const std::string& command) const;
  // Closes the game's window, as its close button does.
  void CloseGame() const;
  // Presses a button at a device pixel of the nested output, through the X server.
  void Press(int x, int y, unsigned button = 1) const;
  // Puts the pointer in the nested output's bottom-right corner, away from every window: sway
  // draws the pointer into the output, where it would cover what a screenshot reads.
  void ParkPointer() const;

private:
  void Start(const std::string& outputs, const std::map<std::string, std::string>& backend, bool xwayland);
  std::string Ipc() const;  // sway's IPC socket
  Window FOutput = 0;       // the nested output's X window
  TempDir FRuntime;
  pid_t FPid = -1;
};

// The 800 x 600 area (times scale) with its top-left at `origin` of a larger screenshot; black
// where the screenshot does not reach.
Screenshot Crop(const Screenshot& shot, std::pair<int, int> origin, int scale = 1);
// The width x height area with its top-left at `origin`, black where the screenshot does not reach.
Screenshot CropArea(const Screenshot& shot, std::pair<int, int> origin, int width, int height);
// Runs a command with the environment changes and returns what it printed, "" on failure.
std::string CommandOutput(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env);

// The window the window manager says is active (_NET_ACTIVE_WINDOW), or 0.
Window ActiveWindow(Display* dpy);

// A private session bus, every method call on it written down by dbus-monitor.
class SessionBus {
public:
  SessionBus();
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  // What a client needs to find this bus (and only this one).
  std::map<std::string, std::string> ClientEnv() const;
  // The method calls seen so far, as dbus-monitor prints them.
  std::string Calls() const;

private:
  TempDir FDir;
  pid_t FDaemon = -1, FMonitor = -1;
};
// The names of the atoms in a window's ATOM list property.
std::vector<std::string> AtomNames(Display* dpy, Window w, const char* property);

// A plain window of another program, away from the game, for the window manager to focus.
class OtherWindow {
public:
  OtherWindow() {
    Display* dpy = SharedServer().Connection();
    FWindow = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 1050, 800, 200, 150, 0, 0, 0xFFFFFF);
    XMapWindow(dpy, FWindow);
    XSync(dpy, False);
  }
  ~OtherWindow() {
    Display* dpy = SharedServer().Connection();
    XDestroyWindow(dpy, FWindow);
    XSync(dpy, False);
  }
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;
  Window Handle() const { return FWindow; }
  // Clicks it, as a player does to work in another program; true once it has the focus.
  bool Activate() const {
    Display* dpy = SharedServer().Connection();
    XWindowAttributes a;
    if (!WaitUntil([&] { return XGetWindowAttributes(dpy, FWindow, &a) && a.map_state == IsViewable; }, std::chrono::seconds(5)))
      return false;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, FWindow, DefaultRootWindow(dpy), 100, 75, &x, &y, &child);
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), x, y, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XSync(dpy, False);
    return WaitUntil([&] { return ActiveWindow(dpy) == FWindow; }, std::chrono::seconds(5));
  }

private:
  Window FWindow = 0;
};


// How well a sound resource shows in a recording within half a second after sample `from`
// (normalized correlation, 1 for the very samples).
double Likeness(const std::vector<std::int16_t>& recorded, std::size_t from, const char* resource);

// The real game under a real X server (Xvfb), acted on only as a player and a window manager
// would: through X requests, XTest input and screenshots.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Screenshot.h"

// Checks `ready` every 10 ms until it holds or `limit` has passed; false on time-out.
template <class Ready>
bool WaitUntil(Ready ready, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The test program's environment with changes (NAME -> value; an empty value removes NAME) and
// without its own headless SDL settings, as NAME=value strings.
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes);
// Starts argv[0] from PATH with that environment, stdin on /dev/null, stderr to errFile, stdout to
// stdoutFd (on /dev/null when -1).
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& errFile,
            int stdoutFd = -1);

// A private Xvfb server for the whole test program: 1280 x 1024, or the screen that the
// environment's PLOKPLOK_TEST_SCREEN names (WxHxDEPTH).
class XServer {
public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::string& Name() const { return FName; }  // ":N"
  Display* Connection() const { return FDisplay; }
  // Ends the server at once, as a crash or a dropped session does (our own connection is closed
  // first, so this program lives on).
  void Kill();

private:
  pid_t FPid = -1;
  std::string FName;
  Display* FDisplay = nullptr;
};

// The server shared by every test; started on first use.
XServer& SharedServer();

// Puts the desktop's resource database on the shared server, as a desktop's display settings (or
// xrdb) do for every program: "Xft.dpi:\t192\n" is a desktop at 200 %.
void SetDesktopResources(const std::string& resources);


// Where the game's own window ended and how.
struct ExitStatus {
  bool exited = false;   // false: still running when the wait ended
  int code = -1;         // exit code when it exited normally
  int signal = 0;        // the signal that ended it, if any
};

// How long a game that is closed normally may take to end: far more than it needs even built with
// the sanitizers (whose leak check runs at exit) on a loaded machine, far less than a hang.
constexpr std::chrono::seconds ExitLimit{30};

// Waits up to `limit` for the child pid to end.
ExitStatus Wait(pid_t pid, std::chrono::milliseconds limit);
// Ends the child pid at once with SIGKILL, as a crash does, and reaps it; pid becomes -1.
void KillNow(pid_t& pid);

class Game {
public:
  // Starts the game (or another program with the game's window) on the shared server, with
  // extra environment (NAME=value) on top of ours, optionally under a wrapper command.
  explicit Game(std::map<std::string, std::string> extraEnv = {}, const std::string& wrapper = "",
                const std::string& binary = GAME_BINARY);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  pid_t Pid() const { return FPid; }
  Window Handle() const { return FWindow; }
  // Waits for the window with the game's exact title and its first frame: the black field and,
  // unless told otherwise (the measurements' empty floor program), the white score line. A
  // window just mapped shows black before anything is drawn, then the form's colour until the
  // first frame, so black alone does not tell. False on time-out.
  bool WaitForWindow(std::chrono::milliseconds limit = std::chrono::milliseconds(5000), bool withScoreLine = true);
  // After a WaitForWindow that timed out: what it last saw, in a line, the frame saved beside,
  // and what the game said.
  std::string WhyNoWindow() const { return FWhyNoWindow + "; the game said: " + StdErr(); }
  // Where the client area's top-left corner is on the screen.
  std::pair<int, int> ClientOrigin() const;

  Screenshot Shoot() const;  // the whole client area, in device pixels
  void Press(int x, int y, unsigned button = 1) const;  // press and release at client (x, y)
  // Presses at each point as fast as X takes them, with `wiggles` pointer moves before each.
  void PressBurst(const std::vector<std::pair<int, int>>& points, int wiggles) const;
  void MovePointer(int x, int y) const;
  void RequestClose() const;  // WM_DELETE_WINDOW, as a window manager's close does
  ExitStatus WaitExit(std::chrono::milliseconds limit);
  std::string StdErr() const;

private:
  pid_t FPid = -1;
  Window FWindow = 0;
  std::vector<Window> FOthers;  // windows of the same title that were there before this one
  std::string FErrFile;
  std::optional<ExitStatus> FStatus;
  std::string FWhyNoWindow;
};

// Runs the game binary once with the given environment changes and returns its status and what
// it printed on stderr. An empty value removes the variable.
struct RunResult {
  ExitStatus status;
  std::string stderrText;
};
RunResult RunGameTo(std::map<std::string, std::string> env, std::chrono::milliseconds limit);

// A file's whole text; "" where it cannot be read.
std::string FileText(const std::string& path);

// Asks a window on the shared server to close (WM_DELETE_WINDOW), as a window manager's close does.
void RequestClose(Window window);

// The first window under root, depth first, for which `matches` holds, or 0.
Window FindWindow(Display* dpy, Window root, const std::function<bool(Window)>& matches);
// The window with exactly this title (_NET_WM_NAME) under root, or 0.
Window FindWindowByTitle(Display* dpy, Window root, const std::string& title);
std::string WindowProperty(Display* dpy, Window w, const char* name, const char* type);
std::vector<long> WindowLongs(Display* dpy, Window w, const char* name);
constexpr const char* GameTitle = "\u3046\u3049\u3063\u307C\u3093\uFF08[\uFF0B]\u03C9\u30FB\uFF40\uFF09\u3076\u3049\u3063\u307A";

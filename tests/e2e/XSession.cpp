/*
 * Runs the game as a child process on an X server and works it from outside, through its window,
 * its pixels and faked input. SharedServer holds the one server and the connection that the Game
 * methods share. A Game is started first, then WaitForWindow finds its window and stores it in
 * FWindow; shooting, pressing and closing all go to that window, so they come after it. Spawn and
 * Wait carry the process side, and a child's exit can be collected only once, which is why Game
 * remembers it.
 */
#include "XSession.h"

#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {
using namespace std::chrono_literals;

// Xlib's default handler ends the program on an error such as a window that vanished between two
// calls; with this one the call just reports failure and polling goes on.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

// An empty value in changes removes the variable. The changes go in after the two SDL settings are
// dropped, so a caller can still set those for the child.
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    const auto eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  env.erase("SDL_VIDEODRIVER");  // the test program's own headless settings
  env.erase("SDL_AUDIODRIVER");
  for (const auto& [k, v] : changes) {
    if (v.empty())
      env.erase(k);
    else
      env[k] = v;
  }
  std::vector<std::string> out;
  for (const auto& [k, v] : env) out.push_back(k + "=" + v);
  return out;
}

// Returns -1 when the program cannot be started. argv must hold at least the program's name, which
// is looked up on PATH; errFile is emptied first.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& errFile,
            int stdoutFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (stdoutFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // These arrays point into the strings of argv and env, which outlive the call, and each must end
  // in a null pointer.
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Polls every 5 ms. The child is asked before the clock is, so a limit of 0 still makes one check;
// on a timeout the child is left running and a default ExitStatus comes back.
ExitStatus Wait(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ExitStatus s;
      s.exited = true;
      if (WIFEXITED(status)) s.code = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) s.signal = WTERMSIG(status);
      return s;
    }
    if (std::chrono::steady_clock::now() >= end) return {};
    std::this_thread::sleep_for(5ms);
  }
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  return std::string{std::istreambuf_iterator<char>(in), {}};
}

namespace {

// Only makes up a name, creating no file: the process id keeps test programs running side by side
// apart, the serial the calls within one.
std::string TempFile(const char* stem) {
  static int serial = 0;
  return "/tmp/plokplok-e2e-" + std::to_string(getpid()) + "-" + stem + std::to_string(++serial);
}

}  // namespace

// Depth first, a window before its children, 0 when none matches. A matcher that keeps returning
// false is thus shown the whole tree, which Game's constructor relies on.
Window FindWindow(Display* dpy, Window w, const std::function<bool(Window)>& matches) {
  if (matches(w)) return w;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = FindWindow(dpy, children[i], matches);
  if (children) XFree(children);
  return found;
}

Window FindWindowByTitle(Display* dpy, Window root, const std::string& title) {
  return FindWindow(dpy, root, [&](Window w) { return WindowProperty(dpy, w, "_NET_WM_NAME", "UTF8_STRING") == title; });
}

// Reads at most 4096 bytes, as the length of 1024 counts units of four. A property that is missing
// or of another type gives an empty string.
std::string WindowProperty(Display* dpy, Window w, const char* name, const char* type) {
  Atom actual = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::string value;
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 1024, False, XInternAtom(dpy, type, False),
                         &actual, &format, &items, &after, &data) == Success && data) {
    value.assign(reinterpret_cast<char*>(data), items);
    XFree(data);
  }
  return value;
}

std::vector<long> WindowLongs(Display* dpy, Window w, const char* name) {
  Atom actual = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 1 << 20, False, AnyPropertyType, &actual,
                         &format, &items, &after, &data) == Success && data && format == 32) {
    // Xlib hands out format 32 items as C longs, even where a long has 64 bits, so they must not
    // be read as 32-bit integers.
    const long* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + items);
  }
  if (data) XFree(data);
  return values;
}

XServer::XServer() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  // A test program that needs another screen says so in PLOKPLOK_TEST_SCREEN (WxHxDEPTH).
  const char* screen = std::getenv("PLOKPLOK_TEST_SCREEN");
  // With -displayfd the server picks a free display number itself and writes it to the pipe once
  // it takes connections, so reading the number is also the wait for its start.
  const std::vector<std::string> argv{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                      screen && *screen ? screen : "1280x1024x24", "-nolisten", "tcp", "-noreset"};
  FPid = Spawn(argv, Environment({}), "/dev/null");
  // The parent's copy of the write end must go before the read: otherwise a server that died at
  // once would never bring end of file, and the loop would hang.
  close(fds[1]);
  std::string number;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (FPid < 0 || number.empty()) throw std::runtime_error("cannot start Xvfb");
  FName = ":" + number;
  FDisplay = XOpenDisplay(FName.c_str());
  if (!FDisplay) throw std::runtime_error("cannot connect to Xvfb " + FName);
  XSetErrorHandler(IgnoreXErrors);
}

// The guard matters, as kill(-1) would signal every process it may reach. Setting pid to -1
// afterwards keeps a later call or the destructor from signalling a number already reaped.
void KillNow(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  Wait(pid, 3000ms);
  pid = -1;
}

// The connection is closed while the server still lives: Xlib ends the program when it uses a
// connection that broke. The destructor then finds nothing left to do.
void XServer::Kill() {
  if (FDisplay) XCloseDisplay(FDisplay);
  FDisplay = nullptr;
  KillNow(FPid);
}

// SIGTERM rather than SIGKILL lets the server remove its own lock file and socket.
XServer::~XServer() {
  if (FDisplay) XCloseDisplay(FDisplay);
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    Wait(FPid, 3000ms);
  }
}

// Xlib reads this property when a program opens its display, so it has to be set before the
// program that should see it starts.
void SetDesktopResources(const std::string& resources) {
  Display* dpy = SharedServer().Connection();
  XChangeProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "RESOURCE_MANAGER", False), XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  XSync(dpy, False);
}

// Started at the first call and stopped at the program's exit.
XServer& SharedServer() {
  static XServer server;
  return server;
}

void Screenshot::SavePng(const std::string& path) const {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  // Copied row by row because SDL may pad its rows: pitch can exceed width * 4.
  for (int y = 0; y < height; ++y)
    std::memcpy(static_cast<char*>(s->pixels) + y * s->pitch, &rgb[static_cast<std::size_t>(y * width)], width * 4u);
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
}

Game::Game(std::map<std::string, std::string> extraEnv, const std::string& wrapper, const std::string& binary)
    : FErrFile(TempFile("stderr")) {
  extraEnv.try_emplace("DISPLAY", SharedServer().Name());  // an empty DISPLAY removes it
  extraEnv.try_emplace("WAYLAND_DISPLAY", "");  // the private X server, even from a Wayland desktop
  std::vector<std::string> argv;
  if (!wrapper.empty()) {
    // Splits the wrapper at spaces, with no quoting: "bash run.sh" becomes two arguments ahead of
    // the binary.
    for (std::size_t at = 0, next; at < wrapper.size(); at = next + 1) {
      next = wrapper.find(' ', at);
      if (next == std::string::npos) next = wrapper.size();
      argv.push_back(wrapper.substr(at, next - at));
    }
  }
  argv.push_back(binary);
  // Another program's window of the same title (the measurements' floor beside the game) is not this one.
  Display* dpy = SharedServer().Connection();
  // Must run before Spawn, or the new game's own window could land in FOthers and never be found.
  // Returning false keeps the search going through the whole tree.
  FindWindow(dpy, DefaultRootWindow(dpy), [&](Window w) {
    if (WindowProperty(dpy, w, "_NET_WM_NAME", "UTF8_STRING") == GameTitle) FOthers.push_back(w);
    return false;
  });
  FPid = Spawn(argv, Environment(extraEnv), FErrFile);
}

Game::~Game() {
  // A set FStatus means the child was already reaped, and its number may by now belong to another
  // process.
  if (FPid > 0 && !FStatus) {
    kill(FPid, SIGKILL);
    Wait(FPid, 3000ms);
  }
  std::remove(FErrFile.c_str());
}

namespace {
bool ShowsScoreLine(const Screenshot& s) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 120; ++x)
      if (s.At(x, y) == 0xFFFFFFu) return true;
  return false;
}
}  // namespace

// Each failed check overwrites FWhyNoWindow, so at the time limit it tells how far the last try
// came. Once found, the window is kept and only its state and picture are checked again.
bool Game::WaitForWindow(std::chrono::milliseconds limit, bool withScoreLine) {
  Display* dpy = SharedServer().Connection();
  const auto end = std::chrono::steady_clock::now() + limit;
  Screenshot last;
  FWhyNoWindow = std::string("no window titled \"") + GameTitle + "\"";
  while (std::chrono::steady_clock::now() < end) {
    if (!FWindow)
      FWindow = FindWindow(dpy, DefaultRootWindow(dpy), [&](Window w) {
        return std::find(FOthers.begin(), FOthers.end(), w) == FOthers.end() &&
               WindowProperty(dpy, w, "_NET_WM_NAME", "UTF8_STRING") == GameTitle;
      });
    if (FWindow) {
      XWindowAttributes a;
      if (XGetWindowAttributes(dpy, FWindow, &a) && a.map_state == IsViewable) {
        last = Shoot();
        if (last.rgb.empty())
          FWhyNoWindow = "the window could not be read";
        else if (last.At(last.width - 1, last.height - 1) != 0)
          FWhyNoWindow = "the window's bottom-right pixel is not black";
        else if (withScoreLine && !ShowsScoreLine(last))
          FWhyNoWindow = "no white in the score line's place";
        else
          return true;
      } else {
        FWhyNoWindow = "the window is not viewable";
      }
    }
    std::this_thread::sleep_for(5ms);
  }
  if (FPid > 0 && WaitExit(0ms).exited) FWhyNoWindow += "; the program has ended";
  if (!last.rgb.empty()) {
    const std::string saved = TempFile("no-window") + ".png";
    last.SavePng(saved);
    FWhyNoWindow += "; its last frame is " + saved;
  }
  return false;
}

std::pair<int, int> Game::ClientOrigin() const {
  Display* dpy = SharedServer().Connection();
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(dpy, FWindow, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  return {x, y};
}

// A failure gives a Screenshot with an empty rgb, which has to be checked before At is used.
Screenshot Game::Shoot() const {
  Display* dpy = SharedServer().Connection();
  Screenshot shot;
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, FWindow, &a)) return shot;
  XImage* image = XGetImage(dpy, FWindow, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!image) return shot;
  shot.width = a.width;
  shot.height = a.height;
  shot.rgb.resize(static_cast<std::size_t>(a.width * a.height));
  // The mask drops whatever the server keeps above the 24 colour bits, so comparisons with 0 and
  // 0xFFFFFF hold.
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) shot.rgb[static_cast<std::size_t>(y * a.width + x)] = XGetPixel(image, x, y) & 0xFFFFFF;
  XDestroyImage(image);
  return shot;
}

void Game::MovePointer(int x, int y) const {
  Display* dpy = SharedServer().Connection();
  // Asked anew for each move, as the window may have been moved since. XTest takes screen
  // coordinates.
  const auto [ox, oy] = ClientOrigin();
  XTestFakeMotionEvent(dpy, DefaultScreen(dpy), ox + x, oy + y, CurrentTime);
  XSync(dpy, False);
}

void Game::Press(int x, int y, unsigned button) const {
  Display* dpy = SharedServer().Connection();
  MovePointer(x, y);
  XTestFakeButtonEvent(dpy, button, True, CurrentTime);
  XTestFakeButtonEvent(dpy, button, False, CurrentTime);
  XSync(dpy, False);
}

// Sends the whole burst with one XSync at its end, so the presses queue up instead of each waiting
// for the server. Wiggles wrap within 800 x 600: for the point (790, 590), w = 1 goes to (27, 43).
// The last motion returns to the point itself before the press.
void Game::PressBurst(const std::vector<std::pair<int, int>>& points, int wiggles) const {
  Display* dpy = SharedServer().Connection();
  const auto [ox, oy] = ClientOrigin();
  const int screen = DefaultScreen(dpy);
  for (const auto& [x, y] : points) {
    for (int w = 0; w < wiggles; ++w) XTestFakeMotionEvent(dpy, screen, ox + (x + 37 * w) % 800, oy + (y + 53 * w) % 600, CurrentTime);
    XTestFakeMotionEvent(dpy, screen, ox + x, oy + y, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  }
  XSync(dpy, False);
}

// The :: is needed: a plain RequestClose would find this member again, which takes no argument.
void Game::RequestClose() const { ::RequestClose(FWindow); }

// Asks as a window manager's close button does. The program decides when to end, so WaitExit has
// to follow for its status.
void RequestClose(Window window) {
  Display* dpy = SharedServer().Connection();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, window, False, NoEventMask, &e);
  XSync(dpy, False);
}

// A timeout is not stored, so the caller may wait again; an exit is, because waitpid reports it
// only once.
ExitStatus Game::WaitExit(std::chrono::milliseconds limit) {
  if (FStatus) return *FStatus;
  const ExitStatus s = Wait(FPid, limit);
  if (s.exited) FStatus = s;
  return s;
}

std::string Game::StdErr() const { return FileText(FErrFile); }

// On a timeout the status keeps exited false even though the game is then killed. Its error output
// is read after that, so it holds what was written up to the end.
RunResult RunGameTo(std::map<std::string, std::string> env, std::chrono::milliseconds limit) {
  const std::string err = TempFile("run");
  const pid_t pid = Spawn({GAME_BINARY}, Environment(env), err);
  RunResult r{Wait(pid, limit), ""};
  if (!r.status.exited) {
    kill(pid, SIGKILL);
    Wait(pid, 3000ms);
  }
  r.stderrText = FileText(err);
  std::remove(err.c_str());
  return r;
}

// Preloaded into the game by a test: writes down every change to the environment and to SDL's
// hints made once the process has a second thread (setenv may move the environment another
// thread is reading; SDL's hint list has no lock). The calls go on as ever.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
int logFd = -1;

__attribute__((constructor)) void OpenLog() {
  if (const char* path = std::getenv("PLOKPLOK_GUARD_LOG"))
    logFd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
}

int Threads() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int n = 0;
  while (const dirent* entry = readdir(tasks))
    if (entry->d_name[0] != '.') ++n;
  closedir(tasks);
  return n;
}

void Note(const char* call, const char* name) {
  const int threads = Threads();
  if (logFd < 0 || threads <= 1) return;
  char line[512];
  const int n = std::snprintf(line, sizeof line, "%s(%s) with %d threads\n", call, name ? name : "", threads);
  if (n > 0) (void)!write(logFd, line, static_cast<std::size_t>(std::min<int>(n, sizeof line - 1)));
}

template <class F>
F Next(const char* symbol) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, symbol));
}
}  // namespace

extern "C" {
int setenv(const char* name, const char* value, int overwrite) {
  Note("setenv", name);
  return Next<int (*)(const char*, const char*, int)>("setenv")(name, value, overwrite);
}
int unsetenv(const char* name) {
  Note("unsetenv", name);
  return Next<int (*)(const char*)>("unsetenv")(name);
}
int putenv(char* assignment) {
  Note("putenv", assignment);
  return Next<int (*)(char*)>("putenv")(assignment);
}
int SDL_SetHint(const char* name, const char* value) {
  Note("SDL_SetHint", name);
  return Next<int (*)(const char*, const char*)>("SDL_SetHint")(name, value);
}
int SDL_SetHintWithPriority(const char* name, const char* value, int priority) {
  Note("SDL_SetHintWithPriority", name);
  return Next<int (*)(const char*, const char*, int)>("SDL_SetHintWithPriority")(name, value, priority);
}
int SDL_ResetHint(const char* name) {
  Note("SDL_ResetHint", name);
  return Next<int (*)(const char*)>("SDL_ResetHint")(name);
}
}

// Brings up the Wine session's desktop and waits until it answers, as a Windows login has done
// before any program starts. Under Wine the desktop (explorer.exe) is started by the first
// program that makes a window, which waits at most 10 s for it; on a busy machine the desktop can
// take longer, and that first program then has no window. The end-to-end tests run this first.
#include <windows.h>

#include <cstdio>

int main() {
  for (int attempt = 0; attempt < 600; ++attempt) {
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(GetDesktopWindow(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) != 0) return 0;
    Sleep(100);
  }
  std::fprintf(stderr, "desktop_ready: the desktop did not answer in a minute\n");
  return 1;
}

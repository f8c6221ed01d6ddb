// The game's entry: start the platform, create the window, run until it is closed.
#include <cstdio>

#include "UMain.h"

int main() {
  try {
    Application.Initialize();
    Application.CreateForm(frmPlokPlok);
    Application.Run();
  } catch (const EPlatformError& e) {
    std::fprintf(stderr, "plokplok: %s\n", e.what());
    Application.Finalize();
    return 1;
  }
  return 0;
}

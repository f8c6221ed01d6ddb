// The game's entry: start the platform, create the window, run until it is closed.
#include "UMain.h"

int main() {
  try {
    Application.Initialize();
    Application.CreateForm(frmPlokPlok);
    Application.Run();
  } catch (const EPlatformError& e) {
    Application.ShowException(e);
    Application.Finalize();
    return 1;
  }
  return 0;
}

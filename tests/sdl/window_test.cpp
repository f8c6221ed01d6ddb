// The SDL window behind the form: presses through SDL's queue, repainting, the title, and the
// line breaking of the SDL text drawing.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "../GameFixture.h"
#include "../Utf32.h"
#include "platform/TextLayout.h"

namespace {
class SdlWindow : public GameFixture {};

TEST_F(SdlWindow, LoopDispatchesPressesBetweenIdlePasses) {
  Place(Form->FWobbons->Items(0), wkNormal, 100, 100, 0);
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.windowID = 1;
  press.button.button = SDL_BUTTON_RIGHT;
  press.button.x = 110;
  press.button.y = 110;
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  int calls = 0;
  Application.OnIdle = [&](TObject*, bool& done) {
    done = false;
    if (++calls == 1) {  // the pass that draws the first frame before the window shows
      SDL_PushEvent(&press);
      press.button.x = 700;
      press.button.y = 10;
      SDL_PushEvent(&press);
      return;
    }
    EXPECT_EQ(Form->FScore, 1) << "both presses came before the idle pass";
    EXPECT_EQ(Form->FMiss, 1);
    Form->Close();
  };
  Application.Run();
  EXPECT_EQ(calls, 2);
}

// Uncovered, the window shows the last frame again at once, not the background, until the next
// frame. The offscreen driver saves every picture it is given to show as a BMP file.
TEST_F(SdlWindow, UncoveredWindowShowsTheLastFrameAgain) {
  const auto dir = std::filesystem::temp_directory_path() / ("plokplok-expose-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  setenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES", "1", 1);
  SetClock(1000);
  Form->Show();
  bool done = true;
  Form->ApplicationIdle(Form, done);  // draws a frame and shows it
  const auto shown = [&] { return std::distance(std::filesystem::directory_iterator(dir), {}); };
  const auto before = shown();
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.windowID = 1;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  Form->HandleEvent(reinterpret_cast<const TNativeEvent&>(exposed));  // the SDL backend's events
  unsetenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES");
  std::filesystem::current_path(home);
  EXPECT_EQ(shown(), before + 1) << "the window was not shown again";
  std::filesystem::path last;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) last = std::max(last, entry.path());
  SDL_Surface* picture = SDL_LoadBMP(last.c_str());
  ASSERT_NE(picture, nullptr);
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGB888, 0);
  int differing = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const Uint32 p = static_cast<const Uint32*>(rgb->pixels)[y * rgb->pitch / 4 + x] & 0xFFFFFF;
      const TColor c = Form->FBuffer->Canvas()->Pixels(x, y);
      differing += p != ((Uint32{GetRValue(c)} << 16) | (Uint32{GetGValue(c)} << 8) | GetBValue(c));
    }
  EXPECT_EQ(differing, 0) << "what was shown again is not the last frame";
  SDL_FreeSurface(rgb);
  SDL_FreeSurface(picture);
  std::filesystem::remove_all(dir);
}


TEST_F(SdlWindow, TitleHasTheDesignedCodePoints) {
  SDL_Window* window = SDL_GetWindowFromID(1);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Decode(SDL_GetWindowTitle(window)), DesignedTitle);
}
// This backend breaks lines by its own rule (a Windows build breaks as DrawTextW does).
TEST_F(SdlWindow, ArtWrapsItsThirdLineAtTheLastSpace) {
  TCanvas& canvas = *Form->FBuffer->Canvas();
  const auto lines = WrapLines(WobbonArt, 100, [&](std::string_view s) { return canvas.TextWidth(s); });
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[2], " \uFF3C\uFF08 \uFF3E\u03C9\uFF3E");
  EXPECT_EQ(lines[3], "\uFF09\u30CE");
  EXPECT_GT(canvas.TextWidth(" \uFF3C\uFF08 \uFF3E\u03C9\uFF3E \uFF09\u30CE"), 100);
}
}  // namespace

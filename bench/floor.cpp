// The floor: the least any SDL implementation of the game can cost. The same window, woken 64
// times a second, and ten software-composed frames a second (fill the 800 x 600 back buffer,
// copy it to the window) with nothing drawn in them but a white bar where the score line is, by
// which a frame on screen is told from a window just mapped (black before anything is put on it).
// With PLOKPLOK_FLOOR_SOUND=FRAMES it is also the floor of a sound server's path: a stream of
// that many frames a block held open from the start, and a click queued at once on every press.
#include <SDL.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {
// A device held open for the program's life; 0 without the setting or a device.
SDL_AudioDeviceID OpenHeldDevice() {
  const char* frames = std::getenv("PLOKPLOK_FLOOR_SOUND");
  if (frames == nullptr || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec wanted{};
  wanted.freq = 44'100;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = static_cast<Uint16>(std::atoi(frames));
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device != 0) SDL_PauseAudioDevice(device, 0);
  return device;
}

// A tenth of a second of a loud 1 kHz square wave.
std::vector<Sint16> Click() {
  std::vector<Sint16> samples(4410);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 22) % 2 != 0 ? 20000 : -20000;
  return samples;
}
}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor: %s\n", SDL_GetError());
    return 1;
  }
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_KEYDOWN, SDL_KEYUP, SDL_TEXTINPUT})
    SDL_EventState(type, SDL_IGNORE);
  SDL_Window* window = SDL_CreateWindow(
      "\u3046\u3049\u3063\u307C\u3093\uFF08[\uFF0B]\u03C9\u30FB\uFF40\uFF09\u3076\u3049\u3063\u307A", 192, 114, 800,
      600, 0);
  SDL_Surface* buffer = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_RGB888);
  const SDL_AudioDeviceID device = OpenHeldDevice();
  const std::vector<Sint16> click = Click();
  using namespace std::chrono;
  constexpr nanoseconds period{15'625'000};
  auto lastFrame = steady_clock::now() - seconds(1);
  for (bool running = true; running;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
        running = false;
      if (event.type == SDL_MOUSEBUTTONDOWN && device != 0) {
        SDL_ClearQueuedAudio(device);
        SDL_QueueAudio(device, click.data(), static_cast<Uint32>(click.size() * sizeof click[0]));
      }
    }
    const auto now = steady_clock::now();
    if (now - lastFrame >= milliseconds(100)) {
      SDL_FillRect(buffer, nullptr, 0);
      const SDL_Rect scoreLine{0, 2, 100, 12};
      SDL_FillRect(buffer, &scoreLine, 0xFFFFFF);
      SDL_BlitSurface(buffer, nullptr, SDL_GetWindowSurface(window), nullptr);
      SDL_UpdateWindowSurface(window);
      lastFrame = now;
    }
    const auto earliest = (steady_clock::now() + milliseconds(1)).time_since_epoch();
    const steady_clock::time_point deadline(period * ((earliest.count() + period.count() - 1) / period.count()));
    // With a sound, a press is answered the moment it comes.
    if (device != 0) {
      const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
      if (left > 0 && SDL_WaitEventTimeout(nullptr, static_cast<int>(left)) == 1) continue;
    }
    std::this_thread::sleep_until(deadline);
  }
  if (device != 0) SDL_CloseAudioDevice(device);
  SDL_FreeSurface(buffer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

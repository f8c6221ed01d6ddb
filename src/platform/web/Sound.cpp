#include "platform/Sound.h"

#include <utility>

#include "platform/WaveFile.h"
#include "platform/web/Web.h"

namespace vcl {

namespace {
bool outputOpen = false;
std::function<void(const char*)> playHook;

// clang-format off
EM_JS(int, plok_play, (const char* name, const std::uint8_t* samples, int bytes, int channels, int rate, int bits, int noStop), {
  return Module.plok.play(UTF8ToString(name), samples, bytes, channels, rate, bits, noStop !== 0) ? 1 : 0;
});
EM_JS(void, plok_start_audio, (), { Module.plok.startAudio(); });
EM_JS(void, plok_stop_sound, (), { Module.plok.stop(); });
EM_JS(int, plok_audio_running, (), { return Module.plok.audio && Module.plok.audio.state === "running" ? 1 : 0; });
// clang-format on
}  // namespace

void SetPlaySoundHook(std::function<void(const char*)> Hook) { playHook = std::move(Hook); }

// The page's AudioContext does the rest. It is made here, once the first frame is on screen and
// long before the first press: making one can take the browser a quarter of a second, which
// would hold up either the first frame or the first shot.
void OpenSoundOutput() {
  if (!outputOpen) plok_start_audio();
  outputOpen = true;
}

void CloseSoundOutput() {
  if (!outputOpen) return;
  plok_stop_sound();
  outputOpen = false;
}

bool SoundOutputHoldsDevice() { return plok_audio_running() != 0; }

bool PlaySoundA(const char* pszSound, HINSTANCE hmod, DWORD fdwSound) {
  if (pszSound == nullptr || (fdwSound & SND_RESOURCE) != SND_RESOURCE) return false;
  if (playHook) {
    playHook(pszSound);
    return true;
  }
  if (!outputOpen) return false;
  const auto wave = ReadWave(FindResource(hmod, pszSound));
  if (!wave) return false;
  return plok_play(pszSound, wave->Samples.data(), static_cast<int>(wave->Samples.size()), wave->Channels,
                   wave->SampleRate, wave->BitsPerSample, (fdwSound & SND_NOSTOP) != 0) != 0;
}

}  // namespace vcl

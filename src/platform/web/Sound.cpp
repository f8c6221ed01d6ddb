#include "platform/Sound.h"

#include <utility>

#include "platform/Tones.h"
#include "platform/web/Web.h"

namespace vcl {

namespace {
bool outputOpen = false;
std::function<void(const char*)> playHook;
}  // namespace

void SetPlaySoundHook(std::function<void(const char*)> Hook) { playHook = std::move(Hook); }

// The page's AudioContext does the rest. It is made here, once the first frame is on screen and
// long before the first press: making one can take the browser a quarter of a second, which
// would hold up either the first frame or the first shot. The two sounds are computed here too
// (a few milliseconds, not the 88 KB their files would add to the page) and handed to the
// context as buffers ready to play.
void OpenSoundOutput() {
  if (outputOpen) return;
  outputOpen = true;
  plok_start_audio();
  for (const auto& [name, tone] : {std::pair{"WAVE_HIT", HitTone()}, std::pair{"WAVE_BONUS", BonusTone()}})
    plok_keep_tone(name, tone.data(), static_cast<int>(tone.size()), ToneSampleRate);
}

void CloseSoundOutput() {
  if (!outputOpen) return;
  plok_stop_sound();
  outputOpen = false;
}

bool SoundOutputHoldsDevice() { return plok_audio_running() != 0; }

bool PlaySoundA(const char* pszSound, HINSTANCE, DWORD fdwSound) {
  if (pszSound == nullptr || (fdwSound & SND_RESOURCE) != SND_RESOURCE) return false;
  if (playHook) {
    playHook(pszSound);
    return true;
  }
  if (!outputOpen) return false;
  return plok_play(pszSound, (fdwSound & SND_NOSTOP) != 0) != 0;
}

}  // namespace vcl

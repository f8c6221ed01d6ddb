#include "platform/Sound.h"

#include <utility>

#include "platform/win32/Win32.h"

#include <mmsystem.h>  // after <windows.h>, which it needs

namespace vcl {

// winmm plays resources itself, asynchronously, opening and closing the wave device as sounds
// start and end; the game's thread only names the sound.
namespace {
bool outputOpen = false;
std::function<void(const char*)> playHook;
}  // namespace

void SetPlaySoundHook(std::function<void(const char*)> Hook) { playHook = std::move(Hook); }

void OpenSoundOutput() { outputOpen = true; }

void CloseSoundOutput() {
  if (!outputOpen) return;
  ::PlaySoundW(nullptr, nullptr, 0);  // stops whatever still plays
  outputOpen = false;
}

bool SoundOutputHoldsDevice() { return false; }  // winmm's own business, never reported

bool PlaySoundA(const char* pszSound, HINSTANCE hmod, DWORD fdwSound) {
  if (pszSound == nullptr || (fdwSound & SND_RESOURCE) != SND_RESOURCE) return false;
  if (playHook) {
    playHook(pszSound);
    return true;
  }
  // An asynchronous PlaySound answers TRUE even for a resource that is not there: look first.
  if (!outputOpen || FindResource(hmod, pszSound).empty()) return false;
  const std::wstring name = Wide(pszSound);
  return ::PlaySoundW(name.c_str(), Win32(hmod), SND_RESOURCE | SND_ASYNC | SND_NODEFAULT | (fdwSound & SND_NOSTOP)) != 0;
}

}  // namespace vcl

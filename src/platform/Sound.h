// Sound output: plays a WAVE resource by name without blocking.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Resources.h"

using DWORD = std::uint32_t;
constexpr DWORD SND_ASYNC = 0x0001;      // return at once (playback is always asynchronous here)
constexpr DWORD SND_NOSTOP = 0x0010;     // leave a sound that is still playing alone, and fail
constexpr DWORD SND_RESOURCE = 0x00040004;  // pszSound names a resource of hmod

// Starts the named WAVE resource of hmod and returns at once; a sound still playing is cut off
// unless SND_NOSTOP is given. False when nothing was started: no such sound, or no audio device.
bool PlaySoundA(const char* pszSound, HINSTANCE hmod, DWORD fdwSound);

// Opens the audio device, with a short buffer so a shot is heard at once. Without a device the
// game plays on silently; nothing is reported. Called by the application's loop after its first
// idle pass, so the search for a device never delays the first picture.
void OpenSoundOutput();
// Stops playback and frees the device and the decoded sounds.
void CloseSoundOutput();

// Tests: while set, PlaySoundA hands the name here instead of to the device.
void SetPlaySoundHook(std::function<void(const char* Name)> Hook);

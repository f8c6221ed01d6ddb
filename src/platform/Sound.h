// Sound output: plays a WAVE resource by name without blocking.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Resources.h"

namespace vcl {

using DWORD = std::uint32_t;
#ifndef SND_ASYNC  // <windows.h>'s macros, where it came first, have the same values
constexpr DWORD SND_ASYNC = 0x0001;      // return at once (playback is always asynchronous here)
constexpr DWORD SND_NOSTOP = 0x0010;     // leave a sound that is still playing alone, and fail
constexpr DWORD SND_RESOURCE = 0x00040004;  // pszSound names a resource of hmod
#endif

// Starts the named WAVE resource of hmod and returns at once; a sound still playing is cut off
// unless SND_NOSTOP is given. False when nothing was started: no such sound, the output is not
// open, or SND_NOSTOP while a sound plays. Without an audio device the sound is silent, not an
// error: there may be one again for the next sound.
bool PlaySoundA(const char* pszSound, HINSTANCE hmod, DWORD fdwSound);

// How long the output keeps its audio device after the last sound has ended (and after the
// player has left the window): steady shooting keeps it warm, and a game in the background holds
// no stream on the sound server.
constexpr std::chrono::milliseconds SoundReleaseSilence{1500};

// Starts the sound output. SDL and Win32: its own thread (SoundThread.h), which holds a device
// with a short buffer (SDL's audio, or a WASAPI stream) while the player is at the game and opens
// one whenever a sound starts after a silence otherwise; the web: the page's AudioContext.
// Without a device the game plays on silently; nothing is reported. Called by the application's
// loop after its first idle pass.
void OpenSoundOutput();
// Desktop backends: whether the player is at the game (its window active, not minimized). While
// so, and while the player has pressed or moved the pointer over it within the last minute
// (TSoundThread::HoldIdle), the output holds its device and plays silence between sounds: HDMI
// and DisplayPort sinks, receivers and Bluetooth headsets fall asleep when no stream plays and
// drop the first part of the next sound while they wake. Once not, the device goes
// SoundReleaseSilence after both the last sound and the player: a running stream keeps the
// machine from sleeping (Windows) and the sound server at the game's pace (PipeWire). May be
// called before the output is opened.
void HoldSoundOutput(bool Held);
// Desktop backends: the player pressed or moved the pointer over the game's window. A device let
// go for the player's idleness is held again at once, before the press that follows the motion.
void NoteSoundOutputInput();
// The name mixers show for the game's stream (pavucontrol, the desktops' sound settings, the
// Windows volume mixer); the backends give the main window's caption as the window is made.
void NameSoundOutput(const char* AppName);
// Stops playback, lets the device go and ends the output's thread. Waits for the device to close,
// which a sound server can take up to two seconds over.
void CloseSoundOutput();
// Whether the output holds an audio device now; for tests and measurements.
bool SoundOutputHoldsDevice();

// Tests: while set, PlaySoundA hands the name here instead of to the device.
void SetPlaySoundHook(std::function<void(const char* Name)> Hook);

}  // namespace vcl

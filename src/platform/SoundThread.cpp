/*
 * Plays sounds on a thread of its own, the only one that touches the device. Callers leave a
 * request, the hold state or a name under FMutex, and return without waiting for the device; only
 * Stop waits, for the thread to end. Run sleeps until something changes or a deadline comes,
 * copies the shared state, and works on the device with the mutex released. The free functions at
 * the end pass their calls to one shared TSoundThread.
 */
#include "platform/SoundThread.h"

#include <algorithm>
#include <utility>

#include "platform/Sound.h"

namespace vcl {

namespace {
using Clock = std::chrono::steady_clock;
constexpr std::int64_t GameBytesPerSecond = std::int64_t{44'100} * 2;
}  // namespace

Clock::duration PlayingTime(std::span<const std::uint8_t> wave) {
  // 88,200 bytes count as one second, whatever format the data itself declares.
  return std::chrono::microseconds(static_cast<std::int64_t>(wave.size()) * 1'000'000 / GameBytesPerSecond);
}

void TSoundThread::Start() {
  std::lock_guard lock(FMutex);
  if (FThread.joinable()) return;
  FStopping = false;
  FThread = std::thread([this] { Run(); });
}

void TSoundThread::Stop() {
  {
    std::lock_guard lock(FMutex);
    if (!FThread.joinable()) return;
    FStopping = true;
    FRequest.reset();
  }
  FWake.notify_one();
  // Joined with the mutex released, because Run must take it to see FStopping.
  FThread.join();
  FThread = std::thread();
  FBusyUntil = {};
}

bool TSoundThread::Play(std::span<const std::uint8_t> wave, bool noStop) {
  std::lock_guard lock(FMutex);
  if (!FThread.joinable()) return false;
  const auto now = Clock::now();
  // Judged by the computed playing time, not by asking the device.
  if (noStop && now < FBusyUntil) return false;
  // One slot: a newer sound replaces one not yet taken. Only the span is kept, and Run may replay
  // it, so the bytes must outlive this call.
  FRequest = wave;
  FBusyUntil = now + PlayingTime(wave);
  FWake.notify_one();
  return true;
}

void TSoundThread::Hold(bool held) {
  {
    std::lock_guard lock(FMutex);
    FHold = held;
  }
  FWake.notify_one();
}

void TSoundThread::Name(std::string appName) {
  std::lock_guard lock(FMutex);
  FName = std::move(appName);
}

void TSoundThread::Run() {
  const std::unique_ptr<TSoundDevice> device = FMakeDevice();
  // Only notes the loss; closing and reopening stay with the loop below.
  device->OnLost = [this] {
    {
      std::lock_guard lock(FMutex);
      FLostNoticed = true;
    }
    FWake.notify_one();
  };
  bool open = false;
  bool held = false;
  std::optional<Clock::time_point> retryAt;  // when a device lost again too soon is opened again
  const auto openDevice = [&] {
    open = device->Open();
    FHoldsDevice = open;
    retryAt.reset();
  };
  const auto release = [&] {
    if (!open) return;
    device->Close();
    open = false;
    FHoldsDevice = false;
  };
  std::optional<std::span<const std::uint8_t>> last;  // the last sound asked for
  Clock::time_point lastEnds{};                       // when it ends
  Clock::time_point releaseAt{};
  Clock::time_point replacedAt{};                     // when a lost device was last replaced
  std::unique_lock lock(FMutex);
  for (;;) {
    // Checked before sleeping as well, so a change made while the mutex was free is not missed.
    const auto woken = [&] { return FStopping || FRequest || FHold != held || FLostNoticed; };
    // An open device is checked for loss at intervals while held, and otherwise kept until
    // releaseAt. A closed one waits for retryAt if a retry is due, else for a change.
    if (open && held)
      FWake.wait_for(lock, LossCheckInterval, woken);
    else if (open)
      FWake.wait_until(lock, releaseAt, woken);
    else if (held && retryAt)
      FWake.wait_until(lock, *retryAt, woken);
    else
      FWake.wait(lock, woken);
    if (FStopping) break;
    std::optional<std::span<const std::uint8_t>> wave = std::exchange(FRequest, std::nullopt);
    const bool heldNow = FHold;
    device->AppName = FName;  // read by Open only, on this thread
    FLostNoticed = false;  // Lost() is asked below either way
    // Opening or closing a device can be slow; Play and Hold must not wait for it.
    lock.unlock();
    const auto now = Clock::now();
    const bool nowHeld = heldNow && !held;
    if (heldNow != held) {
      held = heldNow;
      // The later deadline wins: with a sound ending in 3 s, releaseAt stays at 4.5 s, not 1.5 s.
      if (!held) releaseAt = std::max(releaseAt, now + SoundReleaseSilence);
    }
    // A device the sound server dropped, or that is no longer the default, is replaced at once,
    // and a sound it cut short starts again on the new one. One that is lost again within
    // ReopenPause (a device that fails every time) waits that long, or for the next sound.
    const bool lost = open && device->Lost();
    if (lost) release();
    bool replace = lost;
    if (lost && now - replacedAt < ReopenPause) {
      replace = false;
      retryAt = replacedAt + ReopenPause;
    }
    if (replace) replacedAt = now;
    // A replay starts from the beginning, and only if no newer sound is waiting.
    const bool replay = replace && !wave && last && now < lastEnds;
    if (wave || replay) {
      if (!open) openDevice();
      if (open) device->Start(wave ? *wave : *last);
      if (wave) {
        last = wave;
        lastEnds = now + PlayingTime(*wave);
        releaseAt = std::max(releaseAt, lastEnds + SoundReleaseSilence);
      }
    } else if (held && !open && (nowHeld || replace || (retryAt && now >= *retryAt))) {
      // openDevice clears retryAt, so a failed opening is not repeated on a timer; the next sound
      // or the player's return tries again.
      openDevice();
    } else if (open && !held && now >= releaseAt) {
      // The computed end can come before the device has finished; it then gets another 1.5 s
      // instead of being cut off.
      if (device->Playing())
        releaseAt = now + SoundReleaseSilence;
      else
        release();
    }
    lock.lock();
  }
  lock.unlock();
  release();
}

namespace {
// Takes the maker, not a device: Run calls it on the sound thread.
TSoundThread output(MakeSoundDevice);
std::function<void(const char*)> playHook;
}  // namespace

void SetPlaySoundHook(std::function<void(const char*)> Hook) { playHook = std::move(Hook); }

void OpenSoundOutput() { output.Start(); }

void HoldSoundOutput(bool Held) { output.Hold(Held); }

void NameSoundOutput(const char* AppName) { output.Name(AppName != nullptr ? AppName : ""); }

void CloseSoundOutput() { output.Stop(); }

bool SoundOutputHoldsDevice() { return output.HoldsDevice(); }

bool PlaySoundA(const char* pszSound, HINSTANCE hmod, DWORD fdwSound) {
  if (pszSound == nullptr || (fdwSound & SND_RESOURCE) != SND_RESOURCE) return false;
  if (playHook) {
    playHook(pszSound);
    return true;
  }
  const auto wave = FindResource(hmod, pszSound);
  if (wave.empty()) return false;
  return output.Play(wave, (fdwSound & SND_NOSTOP) != 0);
}

}  // namespace vcl

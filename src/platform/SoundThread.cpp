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
  FWake.Signal();
  FThread.join();
  FThread = std::thread();
  FBusyUntil = {};
}

bool TSoundThread::Play(std::span<const std::uint8_t> wave, bool noStop) {
  {
    std::lock_guard lock(FMutex);
    if (!FThread.joinable()) return false;
    const auto now = Clock::now();
    if (noStop && now < FBusyUntil) return false;
    FRequest = wave;
    FBusyUntil = now + PlayingTime(wave);
  }
  FWake.Signal();
  return true;
}

void TSoundThread::Hold(bool held) {
  {
    std::lock_guard lock(FMutex);
    FHold = held;
  }
  if (held) FLastInput = Clock::now().time_since_epoch().count();  // coming to the game is input too
  FWake.Signal();
}

TSoundThread::Clock::time_point TSoundThread::LastInput() const {
  return Clock::time_point(Clock::duration(FLastInput.load()));
}

void TSoundThread::Input() {
  FLastInput = Clock::now().time_since_epoch().count();
  if (FIdle.exchange(false)) FWake.Signal();
}

void TSoundThread::Name(std::string appName) {
  std::lock_guard lock(FMutex);
  FName = std::move(appName);
}

void TSoundThread::Run() {
  const std::unique_ptr<TSoundDevice> device = FMakeDevice();
  // Called from the system's threads: atomics and a signal, never a lock.
  device->OnLost = [this] { FWake.Signal(); };  // Lost() is asked at every wake
  device->OnDeviceAdded = [this] {
    FDeviceAdded = true;
    FWake.Signal();
  };
  bool open = false;
  bool held = false;
  std::optional<Clock::time_point> retryAt;  // when a device lost again too soon is opened again
  // A sound asked for, or cut short, while no device could play it (the retry pause): it starts
  // on the next device that opens.
  std::optional<std::span<const std::uint8_t>> waiting;
  const auto openDevice = [&] {
    open = device->Open();
    FHoldsDevice = open;
    retryAt.reset();
    if (open && waiting) device->Start(*waiting);
    waiting.reset();  // played, or no device to play it on now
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
  for (;;) {
    // Asleep until something changes or the next thing to do is due: nothing is polled but a
    // device that cannot tell its loss.
    std::optional<Clock::time_point> due;
    const auto until = [&](Clock::time_point at) {
      if (!due || at < *due) due = at;
    };
    if (open && !held) until(releaseAt);
    if (!open && retryAt && (held || waiting)) until(*retryAt);
    if (held) until(LastInput() + FHoldIdle);
    if (open && device->LossPollInterval()) until(Clock::now() + *device->LossPollInterval());
    if (due)
      FWake.WaitUntil(*due);
    else
      FWake.Wait();
    std::unique_lock lock(FMutex);
    if (FStopping) break;
    std::optional<std::span<const std::uint8_t>> wave = std::exchange(FRequest, std::nullopt);
    const bool atTheGame = FHold;
    device->AppName = FName;  // read by Open only, on this thread
    lock.unlock();
    const bool deviceAdded = FDeviceAdded.exchange(false);
    const auto now = Clock::now();
    // Held while the player is at the game and has used the pointer lately; let go as when the
    // player leaves once not, and held again at the next motion. (FIdle is set before the input's
    // time is read: input that comes after the reading signals.)
    FIdle = atTheGame;
    const bool idle = atTheGame && now - LastInput() >= FHoldIdle;
    if (!idle) FIdle = false;
    const bool heldNow = atTheGame && !idle;
    const bool nowHeld = heldNow && !held;
    if (heldNow != held) {
      held = heldNow;
      if (!held) releaseAt = std::max(releaseAt, now + SoundReleaseSilence);
    }
    // A device the sound server dropped, or that is no longer the default, is replaced at once,
    // and a sound it cut short starts again on the new one. One that is lost again within
    // ReopenPause (a device that fails every time) waits that long, and the sound it cut short
    // with it.
    const bool lost = open && device->Lost();
    if (lost) release();
    bool replace = lost;
    if (lost && now - replacedAt < ReopenPause) {
      replace = false;
      retryAt = replacedAt + ReopenPause;
      if (!wave && last && now < lastEnds) waiting = last;
    }
    if (replace) replacedAt = now;
    const bool replay = replace && !wave && last && now < lastEnds;
    if (wave || replay) {
      if (wave) {
        waiting.reset();  // the new sound cuts off the one that waited
        last = wave;
        lastEnds = now + PlayingTime(*wave);
        releaseAt = std::max(releaseAt, lastEnds + SoundReleaseSilence);
      }
      if (!open) openDevice();
      if (open) device->Start(wave ? *wave : *last);
    } else if (!open && (held || waiting) && (nowHeld || replace || deviceAdded || (retryAt && now >= *retryAt))) {
      openDevice();
    } else if (open && !held && now >= releaseAt) {
      if (device->Playing())
        releaseAt = now + SoundReleaseSilence;
      else
        release();
    }
  }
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

void NoteSoundOutputInput() { output.Input(); }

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

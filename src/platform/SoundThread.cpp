#include "platform/SoundThread.h"

#include <utility>

#include "platform/Sound.h"

namespace vcl {

namespace {
using Clock = std::chrono::steady_clock;
constexpr std::int64_t GameBytesPerSecond = std::int64_t{44'100} * 2;
}  // namespace

Clock::duration PlayingTime(std::span<const std::uint8_t> wave) {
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
  FThread.join();
  FThread = std::thread();
  FBusyUntil = {};
}

bool TSoundThread::Play(std::span<const std::uint8_t> wave, bool noStop) {
  std::lock_guard lock(FMutex);
  if (!FThread.joinable()) return false;
  const auto now = Clock::now();
  if (noStop && now < FBusyUntil) return false;
  FRequest = wave;
  FBusyUntil = now + PlayingTime(wave);
  FWake.notify_one();
  return true;
}

void TSoundThread::Run() {
  const std::unique_ptr<TSoundDevice> device = FMakeDevice();
  bool open = false;
  const auto release = [&] {
    if (!open) return;
    device->Close();
    open = false;
    FHoldsDevice = false;
  };
  Clock::time_point releaseAt{};
  std::unique_lock lock(FMutex);
  for (;;) {
    if (open)
      FWake.wait_until(lock, releaseAt, [this] { return FStopping || FRequest; });
    else
      FWake.wait(lock, [this] { return FStopping || FRequest; });
    if (FStopping) break;
    const std::optional<std::span<const std::uint8_t>> wave = std::exchange(FRequest, std::nullopt);
    lock.unlock();
    if (wave) {
      // A device the sound server dropped, or that is no longer the default, is replaced.
      if (open && device->Lost()) release();
      if (!open) {
        open = device->Open();
        FHoldsDevice = open;
      }
      if (open) device->Start(*wave);
      releaseAt = Clock::now() + PlayingTime(*wave) + SoundReleaseSilence;
    } else if (open && Clock::now() >= releaseAt) {
      if (device->Playing())
        releaseAt = Clock::now() + SoundReleaseSilence;
      else
        release();
    }
    lock.lock();
  }
  lock.unlock();
  release();
}

namespace {
TSoundThread output(MakeSoundDevice);
std::function<void(const char*)> playHook;
}  // namespace

void SetPlaySoundHook(std::function<void(const char*)> Hook) { playHook = std::move(Hook); }

void OpenSoundOutput() { output.Start(); }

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

// The desktop backends' sound output: a thread of its own that opens the audio device when a
// sound starts after a silence and lets it go after SoundReleaseSilence. Opening a stream on a
// sound server takes a few milliseconds and closing one can block for seconds, so neither may
// happen on the game's thread: that one only hands over which sound to start.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

namespace vcl {

// One backend's audio device. Made, used and destroyed on the sound thread only.
class TSoundDevice {
public:
  virtual ~TSoundDevice() = default;
  // Opens the device; false when there is none now (the sound is then silent).
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // Starts a WAVE file's samples, cutting off whatever plays.
  virtual void Start(std::span<const std::uint8_t> wave) = 0;
  // Whether samples of the last sound are still to be heard.
  virtual bool Playing() = 0;
  // Whether the open device can no longer play (its server went, or it is no longer the
  // system's default): it is then replaced when the next sound starts.
  virtual bool Lost() = 0;
};

class TSoundThread {
public:
  using DeviceMaker = std::function<std::unique_ptr<TSoundDevice>()>;
  explicit TSoundThread(DeviceMaker makeDevice) : FMakeDevice(std::move(makeDevice)) {}
  ~TSoundThread() { Stop(); }
  TSoundThread(const TSoundThread&) = delete;
  TSoundThread& operator=(const TSoundThread&) = delete;

  void Start();
  // Stops playback, closes the device and ends the thread.
  void Stop();
  // False when the thread is not started, or with noStop while a sound plays.
  bool Play(std::span<const std::uint8_t> wave, bool noStop);
  bool HoldsDevice() const { return FHoldsDevice; }

private:
  void Run();
  DeviceMaker FMakeDevice;
  std::thread FThread;
  std::mutex FMutex;
  std::condition_variable FWake;
  bool FStopping = false;
  std::optional<std::span<const std::uint8_t>> FRequest;  // the sound to start next
  std::chrono::steady_clock::time_point FBusyUntil{};     // when the last sound started ends
  std::atomic<bool> FHoldsDevice = false;
};

// The backend's device; the sound thread makes one when it starts.
std::unique_ptr<TSoundDevice> MakeSoundDevice();

// How long a WAVE file of the game's sounds (16-bit mono at 44.1 kHz) plays: its size over their
// byte rate, enough for telling whether one still plays.
std::chrono::steady_clock::duration PlayingTime(std::span<const std::uint8_t> wave);

}  // namespace vcl

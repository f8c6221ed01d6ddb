// The desktop backends' sound output: a thread of its own that holds the audio device while the
// player is at the game, opens it when a sound starts after a silence otherwise, and lets it go
// after SoundReleaseSilence. Opening a stream on a sound server takes a few milliseconds and
// closing one can block for seconds, so neither may happen on the game's thread: that one only
// hands over which sound to start.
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
#include <string>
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
  // system's default): it is then replaced at once, and a sound it cut short starts again.
  virtual bool Lost() = 0;

  // Set by the sound thread before the first Open: a device that learns of its loss on a thread
  // of its own calls it, so the device is replaced at once rather than at the next check.
  std::function<void()> OnLost;
  // The name mixers show for the stream, UTF-8; set by the sound thread before each Open.
  std::string AppName;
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
  // Whether the device is held between sounds (HoldSoundOutput).
  void Hold(bool held);
  // The name the device opened next carries (NameSoundOutput).
  void Name(std::string appName);
  bool HoldsDevice() const { return FHoldsDevice; }

  // How often a held device is asked whether it is lost, for devices that cannot say so at once.
  static constexpr std::chrono::milliseconds LossCheckInterval{500};
  // How long a device that is lost again soon after it was replaced waits to be opened again.
  static constexpr std::chrono::seconds ReopenPause{1};

private:
  void Run();
  DeviceMaker FMakeDevice;
  std::thread FThread;
  std::mutex FMutex;
  std::condition_variable FWake;
  bool FStopping = false;
  bool FHold = false;         // the player is at the game
  std::string FName;          // for mixers
  bool FLostNoticed = false;  // the device said it is lost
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

// The desktop backends' sound output: a thread of its own that holds the audio device while the
// player is at the game, opens it when a sound starts after a silence otherwise, and lets it go
// after SoundReleaseSilence. Opening a stream on a sound server takes a few milliseconds and
// closing one can block for seconds, so neither may happen on the game's thread: that one only
// hands over which sound to start.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "platform/WakeSignal.h"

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
  // How often an open device must be asked Lost(), for one that cannot tell its loss by OnLost;
  // none for one that can.
  virtual std::optional<std::chrono::milliseconds> LossPollInterval() const { return std::nullopt; }

  // Set by the sound thread before the first Open, and callable from any thread without waiting
  // on anything. OnLost: the device learned of its loss on a thread of its own, and is replaced
  // at once. OnDeviceAdded: an output appeared or became the default, where a held output that
  // found none may now open one.
  std::function<void()> OnLost;
  std::function<void()> OnDeviceAdded;
  // The name mixers show for the stream, UTF-8; set by the sound thread before each Open.
  std::string AppName;
};

class TSoundThread {
public:
  using DeviceMaker = std::function<std::unique_ptr<TSoundDevice>()>;
  // holdIdle: how long the player may leave the pointer alone before a held device is let go.
  explicit TSoundThread(DeviceMaker makeDevice, std::chrono::milliseconds holdIdle = HoldIdle)
      : FMakeDevice(std::move(makeDevice)), FHoldIdle(holdIdle) {}
  ~TSoundThread() { Stop(); }
  TSoundThread(const TSoundThread&) = delete;
  TSoundThread& operator=(const TSoundThread&) = delete;

  void Start();
  // Stops playback, closes the device and ends the thread.
  void Stop();
  // False when the thread is not started, or with noStop while a sound plays.
  bool Play(std::span<const std::uint8_t> wave, bool noStop);
  // Whether the device is held between sounds (HoldSoundOutput): while the player is at the
  // game and has used the pointer within holdIdle.
  void Hold(bool held);
  // The player pressed or moved the pointer over the game (NoteSoundOutputInput): a device let go
  // for the player's idleness is held again at once. Cheap enough for every motion.
  void Input();
  // The name the device opened next carries (NameSoundOutput).
  void Name(std::string appName);
  bool HoldsDevice() const { return FHoldsDevice; }

  // How long a device that is lost again soon after it was replaced waits to be opened again.
  static constexpr std::chrono::seconds ReopenPause{1};
  // A player who has not touched the pointer for this long has walked away: the machine may
  // sleep, and the sound server may run at its own pace.
  static constexpr std::chrono::seconds HoldIdle{60};

private:
  using Clock = std::chrono::steady_clock;
  void Run();
  Clock::time_point LastInput() const;
  DeviceMaker FMakeDevice;
  const Clock::duration FHoldIdle;
  std::thread FThread;
  TWakeSignal FWake;
  std::mutex FMutex;  // guards what follows, up to the atomics
  bool FStopping = false;
  bool FHold = false;         // the player is at the game
  std::string FName;          // for mixers
  std::optional<std::span<const std::uint8_t>> FRequest;  // the sound to start next
  Clock::time_point FBusyUntil{};                         // when the last sound started ends
  std::atomic<bool> FDeviceAdded = false;   // an output appeared
  std::atomic<Clock::rep> FLastInput{0};    // when the player last used the pointer
  std::atomic<bool> FIdle = false;          // let go for the player's idleness: input wakes the thread
  std::atomic<bool> FHoldsDevice = false;
};

// The backend's device; the sound thread makes one when it starts.
std::unique_ptr<TSoundDevice> MakeSoundDevice();

// How long a WAVE file of the game's sounds (16-bit mono at 44.1 kHz) plays: its size over their
// byte rate, enough for telling whether one still plays.
std::chrono::steady_clock::duration PlayingTime(std::span<const std::uint8_t> wave);

}  // namespace vcl

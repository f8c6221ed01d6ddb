#include "platform/Sound.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vcl {

namespace {
using Clock = std::chrono::steady_clock;
constexpr int SampleRate = 44'100;
constexpr Uint16 DeviceFrames = 256;  // about 6 ms a block: a shot is heard at once
// PipeWire's graph runs at the shortest period any of its streams asks for, and a stream's
// samples wait about two periods: 128 frames (2.9 ms) is heard within 10 ms, and the graph runs
// that fast only while the game holds its stream.
constexpr Uint16 PipeWireFrames = 128;
constexpr int BytesPerSecond = SampleRate * 2;

// The audio device lives on a thread of its own. Opening a stream on a sound server takes a few
// milliseconds, but closing one can block for seconds (SDL waits for the server's next request
// for data), so neither may happen on the game's thread. That thread only hands over which sound
// to start; this one starts SDL's audio and opens the device when a sound comes, and lets both go
// after a short silence. An idle game then holds no stream on the sound server and runs none of
// SDL's audio threads (its ALSA backend reads the sound configuration every five seconds to look
// for new cards), and a sound server that went away and came back is found afresh.
class TSoundOutput {
public:
  void Start() {
    std::lock_guard lock(FMutex);
    if (FThread.joinable()) return;
    FStopping = false;
    FThread = std::thread([this] { Run(); });
  }

  void Stop() {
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

  ~TSoundOutput() { Stop(); }

  // False when the output is not started, or with noStop while a sound plays.
  bool Play(std::span<const std::uint8_t> wave, bool noStop) {
    std::lock_guard lock(FMutex);
    if (!FThread.joinable()) return false;
    const auto now = Clock::now();
    if (noStop && now < FBusyUntil) return false;
    FRequest = wave;
    FBusyUntil = now + PlayingTime(wave);
    FWake.notify_one();
    return true;
  }

  bool HoldsDevice() const { return FHoldsDevice; }

private:
  // How long a WAVE file plays: its size over the game's byte rate (the sounds are all 16-bit
  // mono at 44.1 kHz), enough for telling whether one still plays.
  static Clock::duration PlayingTime(std::span<const std::uint8_t> wave) {
    return std::chrono::microseconds(static_cast<std::int64_t>(wave.size()) * 1'000'000 / BytesPerSecond);
  }

  void Run() {
    RunDevice();
    SDL_TLSCleanup();  // SDL's per-thread error text, which it frees only for threads of its own
  }

  void RunDevice() {
    snd_lib_error_set_handler(IgnoreAlsaError);
    SDL_AudioDeviceID device = 0;
    Clock::time_point releaseAt{};
    std::unique_lock lock(FMutex);
    for (;;) {
      if (device != 0)
        FWake.wait_until(lock, releaseAt, [this] { return FStopping || FRequest; });
      else
        FWake.wait(lock, [this] { return FStopping || FRequest; });
      if (FStopping) break;
      const std::optional<std::span<const std::uint8_t>> wave = std::exchange(FRequest, std::nullopt);
      lock.unlock();
      if (wave) {
        // A device the sound server dropped (it stopped or restarted) is replaced by a new one.
        if (device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) Release(device);
        if (device == 0) device = OpenDevice();
        if (device != 0) Queue(device, *wave);
        releaseAt = Clock::now() + PlayingTime(*wave) + SoundReleaseSilence;
      } else if (device != 0 && Clock::now() >= releaseAt) {
        if (SDL_GetQueuedAudioSize(device) > 0)
          releaseAt = Clock::now() + SoundReleaseSilence;
        else
          Release(device);
      }
      lock.lock();
    }
    lock.unlock();
    Release(device);
    Decoded.clear();
  }

  // Starts SDL's audio with the driver that is heard soonest; false when none starts. Where a
  // PipeWire server plays sound, SDL 2.26 still takes its PulseAudio driver first, and a sound
  // through PipeWire's PulseAudio emulation comes 15 to 20 ms later than through PipeWire's own
  // protocol. So PipeWire is asked first, and kept when it has somewhere to play (a desktop may
  // run PipeWire for screen sharing only, with PulseAudio for sound). A driver the player names
  // in SDL_AUDIODRIVER is left to SDL.
  static bool StartAudio(Uint16& frames) {
    frames = DeviceFrames;
    if (SDL_getenv("SDL_AUDIODRIVER") == nullptr) {
      SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire");
      const bool pipewire = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
      SDL_ResetHint(SDL_HINT_AUDIODRIVER);
      if (pipewire && SDL_GetNumAudioDevices(0) > 0) {
        frames = PipeWireFrames;
        return true;
      }
      if (pipewire) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }

  // Starts SDL's audio and opens a device; 0, with audio stopped again, when there is none.
  SDL_AudioDeviceID OpenDevice() {
    Uint16 frames = 0;
    if (!StartAudio(frames)) return 0;
    SDL_AudioSpec wanted{};
    wanted.freq = SampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = frames;
    // No format changes allowed: SDL converts to the device's own, so the sounds are decoded
    // once for every device.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return 0;
    }
    SDL_PauseAudioDevice(device, 0);
    FHoldsDevice = true;
    return device;
  }

  void Release(SDL_AudioDeviceID& device) {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = 0;
    FHoldsDevice = false;
  }

  void Queue(SDL_AudioDeviceID device, std::span<const std::uint8_t> wave) {
    const std::vector<Uint8>& samples = Decode(wave);
    if (samples.empty()) return;
    SDL_LockAudioDevice(device);  // clear and refill as one step, so no stale sample slips in
    SDL_ClearQueuedAudio(device);
    SDL_QueueAudio(device, samples.data(), static_cast<Uint32>(samples.size()));
    SDL_UnlockAudioDevice(device);
  }

  // The resource's samples as 16-bit mono at 44.1 kHz; empty when it is no usable WAVE.
  const std::vector<Uint8>& Decode(std::span<const std::uint8_t> wave) {
    auto found = Decoded.find(wave.data());
    if (found != Decoded.end()) return found->second;
    std::vector<Uint8>& samples = Decoded[wave.data()];
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size()));
    if (SDL_LoadWAV_RW(rw, 1, &format, &buffer, &length) == nullptr) return samples;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_S16SYS, 1, SampleRate);
    if (built == 0) {
      samples.assign(buffer, buffer + length);
    } else if (built > 0) {
      samples.resize(static_cast<std::size_t>(length) * static_cast<std::size_t>(cvt.len_mult));
      std::copy(buffer, buffer + length, samples.begin());
      cvt.buf = samples.data();
      cvt.len = static_cast<int>(length);
      if (SDL_ConvertAudio(&cvt) == 0)
        samples.resize(static_cast<std::size_t>(cvt.len_cvt));
      else
        samples.clear();
    }
    SDL_FreeWAV(buffer);
    return samples;
  }

  // ALSA prints a screenful when the machine has no sound card; the game goes on silently instead.
  static void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

  std::thread FThread;
  std::mutex FMutex;
  std::condition_variable FWake;
  bool FStopping = false;
  std::optional<std::span<const std::uint8_t>> FRequest;  // the sound to start next
  Clock::time_point FBusyUntil{};                          // when the last sound started ends
  std::atomic<bool> FHoldsDevice = false;
  std::map<const std::uint8_t*, std::vector<Uint8>> Decoded;  // by resource; the output thread's own
};

TSoundOutput output;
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

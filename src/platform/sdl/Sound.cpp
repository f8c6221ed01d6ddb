#include <SDL.h>
#include <alsa/asoundlib.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/SoundThread.h"

namespace vcl {

namespace {
constexpr int SampleRate = 44'100;
constexpr Uint16 DeviceFrames = 256;  // about 6 ms a block: a shot is heard at once
// PipeWire's graph runs at the shortest period any of its streams asks for, and a stream's
// samples wait about two periods: with 64 frames (1.5 ms) a shot is heard within about 8 ms,
// against 13 ms with 128 and 5 ms with 32, which asks of the whole graph a wake-up every 0.7 ms.
// It runs that fast only while the game holds its stream: while the player is at the game.
constexpr Uint16 PipeWireFrames = 64;
// SDL's audio, started with a device and stopped again with it: a game in the background then
// runs none of SDL's audio threads (its ALSA backend reads the sound configuration every five seconds to look
// for new cards, its PulseAudio one keeps a connection), and a sound server that went away and
// came back is found afresh. PipeWire's driver alone stays started between sounds: its
// connection to the server costs nothing while no stream plays (one thread that sleeps until
// the server speaks), and making it anew (loading PipeWire's library and modules, reading its
// configuration, listing the devices) took 15 to 25 ms of each first sound after a silence.
class TSdlSoundDevice final : public TSoundDevice {
public:
  TSdlSoundDevice() { snd_lib_error_set_handler(IgnoreAlsaError); }
  ~TSdlSoundDevice() override {
    StopDriver();
    SDL_TLSCleanup();  // SDL's per-thread error text, freed only for its own threads
  }

  // The names mixers show for the stream are SDL hints, set once at the platform's start (no
  // hint is set once the game has a second thread: SDL's hints have no lock).
  bool Open() override {
    if (FDriverStarted) {
      FDevice = OpenDevice();
      if (FDevice != 0) return true;
    }
    StopDriver();  // none, or one that lost its server: started afresh
    if (!StartDriver()) return false;
    FDevice = OpenDevice();
    if (FDevice != 0) return true;
    StopDriver();
    return false;
  }

  void Close() override {
    SDL_CloseAudioDevice(FDevice);
    FDevice = 0;
    if (!FKeepDriver) StopDriver();
  }

  void Start(std::span<const std::uint8_t> wave) override {
    const std::vector<Uint8>& samples = Decode(wave);
    if (samples.empty()) return;
    SDL_LockAudioDevice(FDevice);  // clear and refill as one step, so no stale sample slips in
    SDL_ClearQueuedAudio(FDevice);
    SDL_QueueAudio(FDevice, samples.data(), static_cast<Uint32>(samples.size()));
    SDL_UnlockAudioDevice(FDevice);
  }

  bool Playing() override { return SDL_GetQueuedAudioSize(FDevice) > 0; }

  bool Lost() override { return SDL_GetAudioDeviceStatus(FDevice) == SDL_AUDIO_STOPPED; }
  // SDL tells of a lost device only through its status (or the main thread's event queue).
  std::optional<std::chrono::milliseconds> LossPollInterval() const override { return std::chrono::milliseconds(500); }

private:
  // Starts SDL's audio with the driver that is heard soonest; false when none starts. Where a
  // PipeWire server plays sound, SDL 2.26 still takes its PulseAudio driver first, and a sound
  // through PipeWire's PulseAudio emulation comes 15 to 20 ms later than through PipeWire's own
  // protocol. So PipeWire is asked first, and kept when it has somewhere to play (a desktop may
  // run PipeWire for screen sharing only, with PulseAudio for sound). A driver the player names
  // in SDL_AUDIODRIVER is left to SDL. The driver is named to SDL_AudioInit, not through a hint,
  // and the audio subsystem's start is not counted with SDL_Init's (whose counts the main
  // thread keeps): SDL_AudioQuit ends it.
  bool StartDriver() {
    FFrames = DeviceFrames;
    FKeepDriver = false;
    static bool noPipeWire = false;  // no PipeWire server the first time: none is looked for again
    if (SDL_getenv("SDL_AUDIODRIVER") == nullptr && !noPipeWire) {
      const bool pipewire = SDL_AudioInit("pipewire") == 0;
      if (pipewire && SDL_GetNumAudioDevices(0) > 0) {
        FFrames = PipeWireFrames;
        FKeepDriver = true;
        return FDriverStarted = true;
      }
      if (pipewire) SDL_AudioQuit();
      noPipeWire = !pipewire;
    }
    return FDriverStarted = SDL_AudioInit(nullptr) == 0;
  }

  void StopDriver() {
    if (FDriverStarted) SDL_AudioQuit();
    FDriverStarted = false;
  }

  // Opens the default device, playing; 0 when there is none.
  SDL_AudioDeviceID OpenDevice() const {
    SDL_AudioSpec wanted{};
    wanted.freq = SampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = FFrames;
    // No format changes allowed: SDL converts to the device's own, so the sounds are decoded
    // once for every device.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device != 0) SDL_PauseAudioDevice(device, 0);
    return device;
  }

  // The resource's samples as 16-bit mono at 44.1 kHz; empty when it is no usable WAVE.
  const std::vector<Uint8>& Decode(std::span<const std::uint8_t> wave) {
    auto found = FDecoded.find(wave.data());
    if (found != FDecoded.end()) return found->second;
    std::vector<Uint8>& samples = FDecoded[wave.data()];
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

  bool FDriverStarted = false;
  bool FKeepDriver = false;       // started between sounds too
  Uint16 FFrames = DeviceFrames;  // a block, for the driver started
  SDL_AudioDeviceID FDevice = 0;
  std::map<const std::uint8_t*, std::vector<Uint8>> FDecoded;  // by resource
};

}  // namespace

std::unique_ptr<TSoundDevice> MakeSoundDevice() { return std::make_unique<TSdlSoundDevice>(); }

}  // namespace vcl

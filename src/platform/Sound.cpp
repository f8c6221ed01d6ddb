/*
 * Plays WAVE resources through SDL's audio queue on one device, a new sound replacing what is
 * still queued. PlaySoundA finds the resource, has Decode convert it on first use, and queues the
 * result. The device, its format and the converted samples live together in one object, filled by
 * OpenSoundOutput and reset as a whole by CloseSoundOutput, because the samples fit only the
 * format they were converted to.
 */
#include "platform/Sound.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <map>
#include <string>
#include <vector>

namespace {
constexpr int SampleRate = 44'100;
constexpr Uint16 DeviceFrames = 512;  // about 12 ms from the shot to the sound

struct TSoundOutput {
  SDL_AudioDeviceID Device = 0;
  SDL_AudioSpec Format{};  // what the device plays
  std::map<const std::uint8_t*, std::vector<Uint8>> Decoded;  // by resource, in the device's format
};

TSoundOutput output;
std::function<void(const char*)> playHook;

// The resource's samples converted to the device's format; empty when it is no usable WAVE.
const std::vector<Uint8>& Decode(std::span<const std::uint8_t> wave) {
  auto found = output.Decoded.find(wave.data());
  if (found != output.Decoded.end()) return found->second;
  // The entry is made before decoding, so a resource that fails leaves an empty one and is not
  // tried again. Returned references stay valid as the map grows, since std::map does not move its
  // elements.
  std::vector<Uint8>& samples = output.Decoded[wave.data()];
  SDL_AudioSpec waveFormat;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size()));
  // The 1 has SDL close rw, on failure too.
  if (SDL_LoadWAV_RW(rw, 1, &waveFormat, &buffer, &length) == nullptr) return samples;
  SDL_AudioCVT cvt;
  const int built = SDL_BuildAudioCVT(&cvt, waveFormat.format, waveFormat.channels, waveFormat.freq, output.Format.format,
                                      output.Format.channels, output.Format.freq);
  if (built == 0) {
    samples.assign(buffer, buffer + length);
  } else if (built > 0) {
    // SDL converts in place, and the data may grow on the way: the buffer needs length times
    // len_mult bytes, of which len_cvt hold the result.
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
}  // namespace

// ALSA prints a screenful when the machine has no sound card; the game goes on silently instead.
static void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SetPlaySoundHook(std::function<void(const char*)> Hook) { playHook = std::move(Hook); }

void OpenSoundOutput() {
  if (output.Device != 0) return;
  snd_lib_error_set_handler(IgnoreAlsaError);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec wanted{};
  wanted.freq = SampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = DeviceFrames;
  // With no callback in wanted, the device plays what SDL_QueueAudio gives it.
  output.Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &output.Format, 0);
  if (output.Device == 0) {
    // Balances the SDL_InitSubSystem above; Device is still 0, so a later call can try again.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // SDL opens a device paused.
  SDL_PauseAudioDevice(output.Device, 0);
}

void CloseSoundOutput() {
  if (output.Device != 0) {
    SDL_CloseAudioDevice(output.Device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  output = TSoundOutput{};
}

bool PlaySoundA(const char* pszSound, HINSTANCE hmod, DWORD fdwSound) {
  if (pszSound == nullptr || (fdwSound & SND_RESOURCE) != SND_RESOURCE) return false;
  // The hook comes before the lookup, so it gets names even without a device or a matching
  // resource.
  if (playHook) {
    playHook(pszSound);
    return true;
  }
  const auto wave = FindResource(hmod, pszSound);
  if (output.Device == 0 || wave.empty()) return false;
  if ((fdwSound & SND_NOSTOP) != 0 && SDL_GetQueuedAudioSize(output.Device) > 0) return false;
  const std::vector<Uint8>& samples = Decode(wave);
  if (samples.empty()) return false;
  SDL_LockAudioDevice(output.Device);  // clear and refill as one step, so no stale sample slips in
  SDL_ClearQueuedAudio(output.Device);
  const bool queued = SDL_QueueAudio(output.Device, samples.data(), static_cast<Uint32>(samples.size())) == 0;
  SDL_UnlockAudioDevice(output.Device);
  return queued;
}

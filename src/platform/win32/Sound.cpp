#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/MixFormat.h"
#include "platform/SoundThread.h"
#include "platform/WaveFile.h"
#include "platform/win32/Win32.h"

// After <windows.h>, which they need.
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

namespace vcl {

// Sound through WASAPI in shared mode, the path with the least latency that Windows offers a
// program that shares the device: winmm's PlaySound opens a wave device for every sound, and a
// hit came 15 to 70 ms after its press. The device is opened when a sound starts after a silence
// (on the sound thread), with the engine's smallest period where Windows 10 offers one
// (IAudioClient3), and let go after the silence; a render thread of its own feeds it.
namespace {

// An interface pointer that is released with its holder.
template <class T>
class TComPtr {
public:
  TComPtr() = default;
  ~TComPtr() { Reset(); }
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;
  T* operator->() const { return FPointer; }
  T* Get() const { return FPointer; }
  explicit operator bool() const { return FPointer != nullptr; }
  void** Put() {
    Reset();
    return reinterpret_cast<void**>(&FPointer);
  }
  void Reset() {
    if (FPointer) FPointer->Release();
    FPointer = nullptr;
  }

private:
  T* FPointer = nullptr;
};

// Notes when Windows makes another render endpoint the default, so the next sound plays there.
// Owned by the device object, which unregisters it before it goes: the count is not ownership.
class TDefaultEndpointWatch final : public IMMNotificationClient {
public:
  std::atomic<bool> Changed = false;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IMMNotificationClient)) {
      *object = static_cast<IMMNotificationClient*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) override {
    if (flow == eRender && role == eConsole) Changed = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }
};

// The engine's mix format as MixForEngine takes it; Float false and no bits when it is none of
// float, 16-, 24- or 32-bit PCM.
TMixFormat MixFormatOf(const WAVEFORMATEX& format) {
  TMixFormat mix{static_cast<int>(format.nSamplesPerSec), format.nChannels, format.wBitsPerSample, format.wBitsPerSample,
                 format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT};
  if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && format.cbSize >= 22) {
    const auto& extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format);
    // KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT: the format tag in the first field of a common GUID.
    static constexpr GUID Base{0x00000000, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
    GUID subtype = extensible.SubFormat;
    const unsigned long tag = subtype.Data1;
    subtype.Data1 = 0;
    if (subtype != Base || (tag != WAVE_FORMAT_PCM && tag != WAVE_FORMAT_IEEE_FLOAT)) return {};
    mix.Float = tag == WAVE_FORMAT_IEEE_FLOAT;
    if (extensible.Samples.wValidBitsPerSample != 0) mix.ValidBits = extensible.Samples.wValidBitsPerSample;
  } else if (format.wFormatTag != WAVE_FORMAT_PCM && format.wFormatTag != WAVE_FORMAT_IEEE_FLOAT) {
    return {};
  }
  return mix;
}

bool operator==(const TMixFormat& a, const TMixFormat& b) {
  return a.SampleRate == b.SampleRate && a.Channels == b.Channels && a.ContainerBits == b.ContainerBits &&
         a.ValidBits == b.ValidBits && a.Float == b.Float;
}

class TWasapiDevice final : public TSoundDevice {
public:
  TWasapiDevice()
      : FComReady(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))),
        FWake(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
        FBufferEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

  ~TWasapiDevice() override {
    if (FEnumerator) FEnumerator->UnregisterEndpointNotificationCallback(&FWatch);
    FEnumerator.Reset();
    ::CloseHandle(FWake);
    ::CloseHandle(FBufferEvent);
    if (FComReady) ::CoUninitialize();
  }

  bool Open() override {
    if (!FComReady || !FWake || !FBufferEvent) return false;
    if (!FEnumerator) {
      if (FAILED(::CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                    FEnumerator.Put())))
        return false;
      FEnumerator->RegisterEndpointNotificationCallback(&FWatch);
    }
    FWatch.Changed = false;
    TComPtr<IMMDevice> endpoint;
    if (FAILED(FEnumerator->GetDefaultAudioEndpoint(eRender, eConsole, reinterpret_cast<IMMDevice**>(endpoint.Put()))) ||
        !Initialize(*endpoint.Get())) {
      FRender.Reset();
      FClient.Reset();
      return false;
    }
    FInvalidated = false;
    FQuit = false;
    FRunning = false;
    FSound = nullptr;
    FRenderer = std::thread([this] { Render(); });
    return true;
  }

  void Close() override {
    FQuit = true;
    ::SetEvent(FWake);
    FRenderer.join();
    FClient->Stop();
    FRender.Reset();
    FClient.Reset();
  }

  void Start(std::span<const std::uint8_t> wave) override {
    const std::vector<std::uint8_t>& samples = Converted(wave);
    if (samples.empty()) return;
    {
      std::lock_guard lock(FMutex);
      FSound = &samples;
      FRestart = true;
    }
    ::SetEvent(FWake);
  }

  bool Playing() override {
    std::lock_guard lock(FMutex);
    return FSound != nullptr || FRestart;
  }

  bool Lost() override { return FInvalidated || FWatch.Changed; }

private:
  // The shared-mode stream, event-driven, at the engine's smallest period where there is one.
  bool Initialize(IMMDevice& endpoint) {
    constexpr DWORD flags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK;
    TComPtr<IAudioClient3> client3;
    const bool hasClient3 = SUCCEEDED(endpoint.Activate(__uuidof(IAudioClient3), CLSCTX_ALL, nullptr, client3.Put())) &&
                            SUCCEEDED(client3->QueryInterface(__uuidof(IAudioClient), FClient.Put()));
    if (!hasClient3 && FAILED(endpoint.Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, FClient.Put())))
      return false;
    WAVEFORMATEX* mix = nullptr;
    if (FAILED(FClient->GetMixFormat(&mix))) return false;
    const TMixFormat format = MixFormatOf(*mix);
    bool ready = false;
    UINT32 defaultPeriod = 0, fundamental = 0, smallest = 0, largest = 0;
    if (CanMix(format) && hasClient3 &&
        SUCCEEDED(client3->GetSharedModeEnginePeriod(mix, &defaultPeriod, &fundamental, &smallest, &largest)))
      ready = SUCCEEDED(client3->InitializeSharedAudioStream(flags, smallest, mix, nullptr));
    // Else the engine's own period; a buffer duration of 0 asks for the least it allows.
    if (CanMix(format) && !ready) ready = SUCCEEDED(FClient->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, 0, 0, mix, nullptr));
    ::CoTaskMemFree(mix);
    if (!ready || FAILED(FClient->SetEventHandle(FBufferEvent)) || FAILED(FClient->GetBufferSize(&FBufferFrames)) ||
        FAILED(FClient->GetService(__uuidof(IAudioRenderClient), FRender.Put())))
      return false;
    if (!(format == FFormat)) FConverted.clear();
    FFormat = format;
    return true;
  }

  // The sound in the engine's format, converted the first time it plays on a device of that format.
  const std::vector<std::uint8_t>& Converted(std::span<const std::uint8_t> wave) {
    auto found = FConverted.find(wave.data());
    if (found != FConverted.end()) return found->second;
    std::vector<std::uint8_t>& samples = FConverted[wave.data()];
    if (const auto sound = ReadWave(wave)) samples = MixForEngine(*sound, FFormat);
    return samples;
  }

  // The render thread: starts a new sound from its first frame (the stream flushed, so it is
  // heard at the engine's next period) and tops the buffer up at each of the engine's events,
  // with silence after the sound, so the stream never runs dry while the device is held (a
  // stream started again after running dry was heard 25 ms late under Wine).
  void Render() {
    const bool com = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    const HANDLE events[] = {FWake, FBufferEvent};
    const std::size_t frameBytes = static_cast<std::size_t>(FFormat.BytesPerFrame());
    std::size_t position = 0;  // bytes of the sound written
    while (::WaitForMultipleObjects(2, events, FALSE, INFINITE) - WAIT_OBJECT_0 < 2 && !FQuit) {
      std::lock_guard lock(FMutex);
      if (FRestart) {
        FRestart = false;
        FClient->Stop();
        FClient->Reset();
        FRunning = false;
        position = 0;
      }
      if (!FSound && !FRunning) continue;
      UINT32 padding = 0;
      BYTE* buffer = nullptr;
      if (!Check(FClient->GetCurrentPadding(&padding)) || padding >= FBufferFrames ||
          !Check(FRender->GetBuffer(FBufferFrames - padding, &buffer)))
        continue;
      const UINT32 room = FBufferFrames - padding;
      const std::size_t sound = FSound ? std::min<std::size_t>(room, (FSound->size() - position) / frameBytes) : 0;
      if (sound > 0) std::memcpy(buffer, FSound->data() + position, sound * frameBytes);
      std::memset(buffer + sound * frameBytes, 0, (room - sound) * frameBytes);
      position += sound * frameBytes;
      if (FSound && position == FSound->size()) FSound = nullptr;
      Check(FRender->ReleaseBuffer(room, 0));
      if (!FRunning) FRunning = Check(FClient->Start());
    }
    if (com) ::CoUninitialize();
  }

  // Whether a call succeeded; a device that went away is noted, to be replaced at the next sound.
  bool Check(HRESULT result) {
    if (result == AUDCLNT_E_DEVICE_INVALIDATED || result == AUDCLNT_E_SERVICE_NOT_RUNNING) FInvalidated = true;
    return SUCCEEDED(result);
  }

  const bool FComReady;
  const HANDLE FWake;        // a new sound, or the end
  const HANDLE FBufferEvent;  // the engine wants more samples
  TComPtr<IMMDeviceEnumerator> FEnumerator;
  TDefaultEndpointWatch FWatch;
  TComPtr<IAudioClient> FClient;
  TComPtr<IAudioRenderClient> FRender;
  UINT32 FBufferFrames = 0;
  TMixFormat FFormat{};
  std::map<const std::uint8_t*, std::vector<std::uint8_t>> FConverted;  // by resource, in FFormat
  std::thread FRenderer;
  std::atomic<bool> FQuit = false, FInvalidated = false;
  std::mutex FMutex;  // guards what follows, between the sound thread and the render thread
  const std::vector<std::uint8_t>* FSound = nullptr;
  bool FRestart = false;
  bool FRunning = false;  // the stream runs, from the first sound until the device is closed
};

}  // namespace

std::unique_ptr<TSoundDevice> MakeSoundDevice() { return std::make_unique<TWasapiDevice>(); }

}  // namespace vcl

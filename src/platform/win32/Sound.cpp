#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/MixFormat.h"
#include "platform/WaveFile.h"
#include "platform/win32/WasapiDevice.h"
#include "platform/win32/Win32.h"

// After <windows.h>, which they need.
#include <audioclient.h>
#include <audiopolicy.h>
#include <avrt.h>
#include <mmdeviceapi.h>
#include <mmreg.h>
#include <wrl/client.h>

namespace vcl {

// Sound through WASAPI in shared mode, the path with the least latency that Windows offers a
// program that shares the device: winmm's PlaySound opens a wave device for every sound, and a
// hit came 15 to 70 ms after its press. The device is opened when a sound starts after a silence
// (on the sound thread) or while the player is at the game, with the engine's smallest period
// where Windows 10 offers one (IAudioClient3), and let go after the silence; a render thread of
// its own feeds it. A device that fails in any way is let go and opened afresh: at once when
// Windows invalidated it or made another endpoint the default, which a Bluetooth profile switch,
// a format change, an unplugged headset or a program taking the device exclusively all do.
namespace {

using Microsoft::WRL::ComPtr;

// Where COM writes an interface asked for by its IID: the holder's pointer, emptied first.
template <class T>
void** Out(ComPtr<T>& holder) {
  return reinterpret_cast<void**>(holder.ReleaseAndGetAddressOf());
}

// A callback interface Windows is handed, owned by the device object, which unregisters it
// before it goes: the count is not ownership.
template <class Interface>
class TOwnedCallback : public Interface {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(Interface)) {
      *object = static_cast<Interface*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

// What Windows tells of the render endpoints, on threads of its own: another endpoint made the
// default (the device is opened there at once), and an endpoint added or made active (a held
// output that found none opens it). Its methods must not wait on anything: they set a flag and
// call callbacks that only signal.
class TEndpointWatch final : public TOwnedCallback<IMMNotificationClient> {
public:
  std::atomic<bool> Changed = false;  // another default since the device opened
  std::function<void()> OnChange, OnAdded;  // set before the watch is registered

  HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) override {
    if (flow != eRender || role != eConsole) return S_OK;
    if (!Changed.exchange(true) && OnChange) OnChange();
    if (OnAdded) OnAdded();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD state) override {
    if (state == DEVICE_STATE_ACTIVE && OnAdded) OnAdded();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override {
    if (OnAdded) OnAdded();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }
};

// What Windows tells of the stream's session: disconnected (the device removed, the session
// ended by the system, a format change, another program taking the device exclusively) makes
// the device lost. The same rules as TEndpointWatch.
class TSessionWatch final : public TOwnedCallback<IAudioSessionEvents> {
public:
  std::function<void()> OnDisconnected;

  HRESULT STDMETHODCALLTYPE OnDisplayNameChanged(LPCWSTR, LPCGUID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnIconPathChanged(LPCWSTR, LPCGUID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnSimpleVolumeChanged(float, BOOL, LPCGUID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnChannelVolumeChanged(DWORD, float[], DWORD, LPCGUID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnGroupingParamChanged(LPCGUID, LPCGUID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnStateChanged(AudioSessionState) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnSessionDisconnected(AudioSessionDisconnectReason) override {
    if (OnDisconnected) OnDisconnected();
    return S_OK;
  }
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

// A block of memory COM gave, freed with its holder.
template <class T>
struct TCoTaskMem {
  T* Pointer = nullptr;
  TCoTaskMem() = default;
  ~TCoTaskMem() { ::CoTaskMemFree(Pointer); }
  TCoTaskMem(const TCoTaskMem&) = delete;
  TCoTaskMem& operator=(const TCoTaskMem&) = delete;
};

class TWasapiDevice final : public TSoundDevice {
public:
  explicit TWasapiDevice(IMMDeviceEnumerator* enumerator)
      : FComReady(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))),
        FWake(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
        FBufferEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
        FEnumerator(enumerator) {
    FWatch.OnChange = [this] {
      if (OnLost) OnLost();
    };
    FWatch.OnAdded = [this] {
      if (OnDeviceAdded) OnDeviceAdded();
    };
    FSessionWatch.OnDisconnected = [this] { Fail(); };
  }

  ~TWasapiDevice() override {
    if (FWatching) FEnumerator->UnregisterEndpointNotificationCallback(&FWatch);
    FEnumerator.Reset();
    ::CloseHandle(FWake);
    ::CloseHandle(FBufferEvent);
    if (FComReady) ::CoUninitialize();
  }

  bool Open() override {
    if (!FComReady || !FWake || !FBufferEvent) return false;
    if (!FEnumerator && FAILED(::CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                                  __uuidof(IMMDeviceEnumerator), Out(FEnumerator))))
      return false;
    if (!FWatching) FWatching = SUCCEEDED(FEnumerator->RegisterEndpointNotificationCallback(&FWatch));
    FWatch.Changed = false;
    ComPtr<IMMDevice> endpoint;
    if (FAILED(FEnumerator->GetDefaultAudioEndpoint(eRender, eConsole, endpoint.ReleaseAndGetAddressOf())) ||
        !Initialize(*endpoint.Get())) {
      FRender.Reset();
      FClient.Reset();
      return false;
    }
    NameSession();
    FFailed = false;
    FQuit = false;
    FRunning = false;
    FSound = nullptr;
    FRestart = false;
    FRenderer = std::thread([this] { Render(); });
    ::SetEvent(FWake);  // the stream starts at once, silent until a sound comes
    return true;
  }

  void Close() override {
    FQuit = true;
    ::SetEvent(FWake);
    FRenderer.join();
    FClient->Stop();
    if (FSessionWatched) FSession->UnregisterAudioSessionNotification(&FSessionWatch);
    FSessionWatched = false;
    FSession.Reset();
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
    return !FFailed && (FSound != nullptr || FRestart);
  }

  bool Lost() override { return FFailed || FWatch.Changed; }

private:
  // An event-driven shared-mode stream in FClient: at the engine's smallest period where Windows
  // offers one (IAudioClient3), at the period the engine runs at while another program holds it
  // there (AUDCLNT_E_ENGINE_PERIODICITY_LOCKED: a DAW, a voice chat, another game), else at the
  // engine's default period. Each try has a client of its own: one whose initialization failed
  // may refuse any later one.
  bool Initialize(IMMDevice& endpoint) {
    constexpr DWORD flags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK;
    {
      ComPtr<IAudioClient3> client3;
      TCoTaskMem<WAVEFORMATEX> mix;
      if (SUCCEEDED(endpoint.Activate(__uuidof(IAudioClient3), CLSCTX_ALL, nullptr, Out(client3))) &&
          SUCCEEDED(client3->GetMixFormat(&mix.Pointer)) && CanMix(MixFormatOf(*mix.Pointer))) {
        UINT32 defaultPeriod = 0, fundamental = 0, smallest = 0, largest = 0;
        HRESULT result = client3->GetSharedModeEnginePeriod(mix.Pointer, &defaultPeriod, &fundamental, &smallest, &largest);
        if (SUCCEEDED(result)) result = client3->InitializeSharedAudioStream(flags, smallest, mix.Pointer, nullptr);
        TCoTaskMem<WAVEFORMATEX> current;
        if (result == AUDCLNT_E_ENGINE_PERIODICITY_LOCKED) {
          UINT32 period = 0;
          client3.Reset();
          result = endpoint.Activate(__uuidof(IAudioClient3), CLSCTX_ALL, nullptr, Out(client3));
          if (SUCCEEDED(result)) result = client3->GetCurrentSharedModeEnginePeriod(&current.Pointer, &period);
          if (SUCCEEDED(result) && !(MixFormatOf(*current.Pointer) == MixFormatOf(*mix.Pointer))) result = E_FAIL;
          if (SUCCEEDED(result)) result = client3->InitializeSharedAudioStream(flags, period, mix.Pointer, nullptr);
        }
        if (SUCCEEDED(result) && SUCCEEDED(client3->QueryInterface(__uuidof(IAudioClient), Out(FClient))) &&
            Prepare(*mix.Pointer))
          return true;
        FRender.Reset();
        FClient.Reset();
      }
    }
    // A buffer duration of 0 asks for the least the engine allows at its own period.
    TCoTaskMem<WAVEFORMATEX> mix;
    return SUCCEEDED(endpoint.Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, Out(FClient))) &&
           SUCCEEDED(FClient->GetMixFormat(&mix.Pointer)) && CanMix(MixFormatOf(*mix.Pointer)) &&
           SUCCEEDED(FClient->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, 0, 0, mix.Pointer, nullptr)) &&
           Prepare(*mix.Pointer);
  }

  // The initialized stream's event, buffer and render service; the sounds converted anew for a
  // format other than the last device's.
  bool Prepare(const WAVEFORMATEX& mix) {
    if (FAILED(FClient->SetEventHandle(FBufferEvent)) || FAILED(FClient->GetBufferSize(&FBufferFrames)) ||
        FAILED(FClient->GetService(__uuidof(IAudioRenderClient), Out(FRender))))
      return false;
    const TMixFormat format = MixFormatOf(mix);
    if (!(format == FFormat)) FConverted.clear();
    FFormat = format;
    return true;
  }

  // The volume mixer shows the stream as the game, with its icon, rather than the program's file;
  // the session's disconnection makes the device lost.
  void NameSession() {
    if (FAILED(FClient->GetService(__uuidof(IAudioSessionControl), Out(FSession)))) return;
    FSessionWatched = SUCCEEDED(FSession->RegisterAudioSessionNotification(&FSessionWatch));
    IAudioSessionControl* session = FSession.Get();
    if (!AppName.empty()) session->SetDisplayName(Wide(AppName).c_str(), nullptr);
    std::wstring path(32'768, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length > 0 && length < path.size()) {
      path.resize(length);
      session->SetIconPath((path + L",0").c_str(), nullptr);  // the program's first icon
    }
  }

  // The sound in the engine's format, converted the first time it plays on a device of that format.
  const std::vector<std::uint8_t>& Converted(std::span<const std::uint8_t> wave) {
    auto found = FConverted.find(wave.data());
    if (found != FConverted.end()) return found->second;
    std::vector<std::uint8_t>& samples = FConverted[wave.data()];
    if (const auto sound = ReadWave(wave)) samples = MixForEngine(*sound, FFormat);
    return samples;
  }

  // The render thread: keeps the stream running from the device's opening to its closing, with
  // silence between sounds (a stream started again after running dry was heard 25 ms late under
  // Wine, and an output with no stream may fall asleep); starts a new sound from its first frame
  // (the stream flushed, so it is heard at the engine's next period). It runs in the multimedia
  // class scheduler's "Games" task, as Windows expects of a thread that feeds an audio engine.
  void Render() {
    const bool com = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    DWORD taskIndex = 0;
    const HANDLE task = ::AvSetMmThreadCharacteristicsW(L"Games", &taskIndex);
    if (task == nullptr) ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_HIGHEST);  // no MMCSS service
    const HANDLE events[] = {FWake, FBufferEvent};
    const std::size_t frameBytes = static_cast<std::size_t>(FFormat.BytesPerFrame());
    std::size_t position = 0;  // bytes of the sound written
    int still = 0;             // waits in a row that ended with no event and nothing consumed
    UINT32 lastPadding = 0;
    for (;;) {
      // A stream Windows invalidates without a default-device change (a format change in the
      // Sound settings, a program taking the device exclusively, resume from sleep) just stops
      // signalling, and no call fails: a wait that ends with no event finds the engine has taken
      // nothing, twice in a row, and the device is lost (within StallWait * 2).
      const DWORD woken = ::WaitForMultipleObjects(2, events, FALSE, static_cast<DWORD>(StallWait.count()));
      if (FQuit) break;
      if (woken != WAIT_TIMEOUT && woken - WAIT_OBJECT_0 >= 2) break;
      std::lock_guard lock(FMutex);
      if (FFailed) continue;  // until the sound thread lets the device go
      if (FRestart) {
        FRestart = false;
        FClient->Stop();
        FClient->Reset();
        FRunning = false;
        position = 0;
        still = 0;
      }
      UINT32 padding = 0;
      BYTE* buffer = nullptr;
      if (!Check(FClient->GetCurrentPadding(&padding))) continue;
      if (woken == WAIT_TIMEOUT && FRunning) {
        still = padding > 0 && padding == lastPadding ? still + 1 : 0;
        if (still >= 2) {
          Fail();
          continue;
        }
      } else {
        still = 0;
      }
      lastPadding = padding;
      if (padding >= FBufferFrames || !Check(FRender->GetBuffer(FBufferFrames - padding, &buffer))) continue;
      const UINT32 room = FBufferFrames - padding;
      const std::size_t sound = FSound ? std::min<std::size_t>(room, (FSound->size() - position) / frameBytes) : 0;
      if (sound > 0) std::memcpy(buffer, FSound->data() + position, sound * frameBytes);
      std::memset(buffer + sound * frameBytes, 0, (room - sound) * frameBytes);
      position += sound * frameBytes;
      if (FSound && position == FSound->size()) FSound = nullptr;
      if (Check(FRender->ReleaseBuffer(room, 0)) && !FRunning) FRunning = Check(FClient->Start());
      lastPadding = padding + room;
    }
    if (task != nullptr) ::AvRevertMmThreadCharacteristics(task);
    if (com) ::CoUninitialize();
  }

  // Whether a call succeeded. Any failure, AUDCLNT_E_DEVICE_INVALIDATED or another, makes the
  // device lost: the sound thread lets it go and opens it afresh, at once.
  bool Check(HRESULT result) {
    if (SUCCEEDED(result)) return true;
    Fail();
    return false;
  }

  // The device is lost; said once. Called from the render thread and Windows' own.
  void Fail() {
    if (!FFailed.exchange(true) && OnLost) OnLost();
  }

  // How long the render thread waits for the engine before it looks whether the stream still
  // runs: a few of the engine's periods (3 to 10 ms).
  static constexpr std::chrono::milliseconds StallWait{30};

  const bool FComReady;
  const HANDLE FWake;        // a new sound, or the end
  const HANDLE FBufferEvent;  // the engine wants more samples
  ComPtr<IMMDeviceEnumerator> FEnumerator;
  TEndpointWatch FWatch;
  bool FWatching = false;  // FWatch is registered with FEnumerator
  ComPtr<IAudioClient> FClient;
  ComPtr<IAudioRenderClient> FRender;
  ComPtr<IAudioSessionControl> FSession;
  TSessionWatch FSessionWatch;
  bool FSessionWatched = false;  // FSessionWatch is registered with FSession
  UINT32 FBufferFrames = 0;
  TMixFormat FFormat{};
  std::map<const std::uint8_t*, std::vector<std::uint8_t>> FConverted;  // by resource, in FFormat
  std::thread FRenderer;
  std::atomic<bool> FQuit = false, FFailed = false;
  std::mutex FMutex;  // guards what follows, between the sound thread and the render thread
  const std::vector<std::uint8_t>* FSound = nullptr;
  bool FRestart = false;
  bool FRunning = false;  // the stream runs, from the first fill until the device is closed
};

}  // namespace

std::unique_ptr<TSoundDevice> MakeWasapiDevice(IMMDeviceEnumerator* Enumerator) {
  return std::make_unique<TWasapiDevice>(Enumerator);
}

std::unique_ptr<TSoundDevice> MakeSoundDevice() { return MakeWasapiDevice(nullptr); }

}  // namespace vcl

// The WASAPI device against endpoints that fail the way Windows' do, which Wine's never do: an
// engine another program holds at its own period, a device invalidated under a sound, a call
// failing for a reason the game does not know, and the default output changing.
#include <gtest/gtest.h>

#include "platform/win32/Win32.h"

#include <audioclient.h>
#include <audiopolicy.h>
#include <mmdeviceapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/SoundThread.h"
#include "platform/win32/WasapiDevice.h"

using namespace vcl;

namespace {
using namespace std::chrono_literals;

template <class Ready>
bool WaitUntil(Ready ready, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

constexpr UINT32 SmallestPeriod = 128, HeldPeriod = 256;
constexpr HRESULT Locked = AUDCLNT_E_ENGINE_PERIODICITY_LOCKED;

class FakeEndpoint;

// One activated client: its stream, render service and session control in one object. Their
// lifetime is the endpoint's; COM's counts are not kept.
// Its engine, once the stream starts, takes a period's frames every 10 ms and signals the
// stream's event, as a real one does; a stalled one (Windows invalidated the stream without a
// word) does neither.
class FakeClient final : public IAudioClient3, public IAudioRenderClient, public IAudioSessionControl {
public:
  FakeClient(FakeEndpoint& endpoint, bool client3) : FEndpoint(endpoint), FClient3(client3) {}
  ~FakeClient() {
    FEnded = true;
    if (FEngine.joinable()) FEngine.join();
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IAudioClient) || iid == __uuidof(IAudioClient2) ||
        (iid == __uuidof(IAudioClient3) && FClient3))
      *object = static_cast<IAudioClient3*>(this);
    else if (iid == __uuidof(IAudioRenderClient))
      *object = static_cast<IAudioRenderClient*>(this);
    else if (iid == __uuidof(IAudioSessionControl))
      *object = static_cast<IAudioSessionControl*>(this);
    return *object ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE, DWORD, REFERENCE_TIME, REFERENCE_TIME, const WAVEFORMATEX*,
                                       LPCGUID) override {
    return Initialized(0);
  }
  HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32* frames) override { return *frames = BufferFrames, S_OK; }
  HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32* frames) override;
  HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX*, WAVEFORMATEX**) override {
    return E_NOTIMPL;
  }
  // 16-bit stereo at 48 kHz.
  HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX** format) override {
    auto* mix = static_cast<WAVEFORMATEX*>(::CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
    *mix = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 48'000, 48'000 * 4, 4, 16, 0};
    *format = mix;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Start() override;
  HRESULT STDMETHODCALLTYPE Stop() override { return Running = false, S_OK; }
  HRESULT STDMETHODCALLTYPE Reset() override { return Padding = 0, S_OK; }
  HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE event) override { return Event = event, S_OK; }
  HRESULT STDMETHODCALLTYPE GetService(REFIID iid, void** object) override {
    if (Period < 0) return AUDCLNT_E_NOT_INITIALIZED;
    return iid == __uuidof(IAudioClient3) ? E_NOINTERFACE : QueryInterface(iid, object);
  }
  HRESULT STDMETHODCALLTYPE IsOffloadCapable(AUDIO_STREAM_CATEGORY, WINBOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetClientProperties(const AudioClientProperties*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetBufferSizeLimits(const WAVEFORMATEX*, WINBOOL, REFERENCE_TIME*, REFERENCE_TIME*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetSharedModeEnginePeriod(const WAVEFORMATEX*, UINT32* standard, UINT32* fundamental,
                                                      UINT32* smallest, UINT32* largest) override {
    *standard = *largest = 480;
    *fundamental = 32;
    *smallest = SmallestPeriod;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCurrentSharedModeEnginePeriod(WAVEFORMATEX** format, UINT32* period) override;
  HRESULT STDMETHODCALLTYPE InitializeSharedAudioStream(DWORD, UINT32 period, const WAVEFORMATEX*, LPCGUID) override;

  HRESULT STDMETHODCALLTYPE GetBuffer(UINT32 frames, BYTE** data) override;
  HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 frames, DWORD) override;

  HRESULT STDMETHODCALLTYPE GetState(AudioSessionState*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDisplayName(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDisplayName(LPCWSTR name, LPCGUID) override { return DisplayName = name, S_OK; }
  HRESULT STDMETHODCALLTYPE GetIconPath(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetIconPath(LPCWSTR path, LPCGUID) override { return IconPath = path, S_OK; }
  HRESULT STDMETHODCALLTYPE GetGroupingParam(GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetGroupingParam(LPCGUID, LPCGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterAudioSessionNotification(IAudioSessionEvents* events) override {
    return Events = events, S_OK;
  }
  HRESULT STDMETHODCALLTYPE UnregisterAudioSessionNotification(IAudioSessionEvents*) override {
    return Events = nullptr, S_OK;
  }

  static constexpr UINT32 BufferFrames = 480, EngineFrames = 160;
  int Period = -1;  // the stream's period in frames once initialized, 0 for the engine's own
  bool Refused = false;  // an initialization failed: a later one is refused, as Windows may
  std::atomic<bool> Started = false, Running = false, Stalled = false;
  std::atomic<UINT32> Padding = 0;
  std::atomic<std::size_t> Loud = 0;  // loud bytes written to this stream
  std::atomic<HANDLE> Event = nullptr;
  std::atomic<IAudioSessionEvents*> Events = nullptr;
  std::wstring DisplayName, IconPath;

private:
  HRESULT Initialized(int period);
  void Engine();
  FakeEndpoint& FEndpoint;
  const bool FClient3;
  std::vector<BYTE> FBuffer;
  std::thread FEngine;
  std::atomic<bool> FEnded = false;
};

// A render endpoint whose clients do what a test tells them.
class FakeEndpoint final : public IMMDevice {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = iid == __uuidof(IUnknown) || iid == __uuidof(IMMDevice) ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD, PROPVARIANT*, void** object) override {
    std::lock_guard lock(Mutex);
    if (iid == __uuidof(IAudioClient3) && !HasClient3) return *object = nullptr, E_NOINTERFACE;
    Clients.push_back(std::make_unique<FakeClient>(*this, HasClient3));
    return Clients.back()->QueryInterface(iid, object);
  }
  HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override { return *state = DEVICE_STATE_ACTIVE, S_OK; }

  // Loud samples written to the stream so far.
  std::size_t LoudBytes() {
    std::lock_guard lock(Mutex);
    return Loud;
  }

  bool HasClient3 = true;
  HRESULT SharedStreamResult = S_OK;  // what InitializeSharedAudioStream answers at the smallest period
  std::atomic<HRESULT> RenderFailure = S_OK;  // what every render call answers from now on
  std::mutex Mutex;  // guards what follows
  std::vector<std::unique_ptr<FakeClient>> Clients;
  std::size_t Loud = 0;
};

HRESULT FakeClient::Initialized(int period) {
  if (Refused || Period >= 0) return AUDCLNT_E_ALREADY_INITIALIZED;
  Period = period;
  return S_OK;
}

HRESULT FakeClient::InitializeSharedAudioStream(DWORD, UINT32 period, const WAVEFORMATEX*, LPCGUID) {
  if (period != HeldPeriod && FEndpoint.SharedStreamResult != S_OK) {
    Refused = true;
    return FEndpoint.SharedStreamResult;
  }
  return Initialized(static_cast<int>(period));
}

HRESULT FakeClient::GetCurrentSharedModeEnginePeriod(WAVEFORMATEX** format, UINT32* period) {
  *period = FEndpoint.SharedStreamResult == Locked ? HeldPeriod : SmallestPeriod;
  return GetMixFormat(format);
}

HRESULT FakeClient::GetCurrentPadding(UINT32* frames) {
  *frames = Padding;
  return FEndpoint.RenderFailure;
}

HRESULT FakeClient::Start() {
  Started = Running = true;
  if (!FEngine.joinable()) FEngine = std::thread([this] { Engine(); });
  return FEndpoint.RenderFailure;
}

void FakeClient::Engine() {
  while (!FEnded) {
    std::this_thread::sleep_for(10ms);
    if (!Running || Stalled) continue;
    UINT32 padding = Padding;
    while (!Padding.compare_exchange_weak(padding, padding > EngineFrames ? padding - EngineFrames : 0)) {}
    if (Event) ::SetEvent(Event);
  }
}

HRESULT FakeClient::GetBuffer(UINT32 frames, BYTE** data) {
  FBuffer.assign(frames * 4, 0x55);
  *data = FBuffer.data();
  return FEndpoint.RenderFailure;
}

HRESULT FakeClient::ReleaseBuffer(UINT32 frames, DWORD) {
  const auto loud = static_cast<std::size_t>(
      std::count_if(FBuffer.begin(), FBuffer.begin() + frames * 4, [](BYTE b) { return b != 0; }));
  Loud += loud;
  Padding += frames;
  std::lock_guard lock(FEndpoint.Mutex);
  FEndpoint.Loud += loud;
  return FEndpoint.RenderFailure;
}

class FakeEnumerator final : public IMMDeviceEnumerator {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = iid == __uuidof(IUnknown) || iid == __uuidof(IMMDeviceEnumerator) ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow, DWORD, IMMDeviceCollection**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow, ERole, IMMDevice** endpoint) override {
    *endpoint = Default.load();
    return *endpoint ? S_OK : E_NOTFOUND;  // no output at all
  }
  HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR, IMMDevice**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient* client) override {
    return Watcher = client, S_OK;
  }
  HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(IMMNotificationClient*) override {
    return Watcher = nullptr, S_OK;
  }

  std::atomic<FakeEndpoint*> Default = nullptr;
  std::atomic<IMMNotificationClient*> Watcher = nullptr;
};

// A WAVE file of a second of a loud 16-bit mono tone at 44.1 kHz.
std::vector<std::uint8_t> Tone() {
  std::vector<std::uint8_t> wave(44 + 88'200);
  const auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&wave[at], &v, 4); };
  const auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&wave[at], &v, 2); };
  std::memcpy(&wave[0], "RIFF", 4);
  put32(4, static_cast<std::uint32_t>(wave.size() - 8));
  std::memcpy(&wave[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, 1);
  put32(24, 44'100);
  put32(28, 88'200);
  put16(32, 2);
  put16(34, 16);
  std::memcpy(&wave[36], "data", 4);
  put32(40, 88'200);
  for (std::size_t i = 44; i < wave.size(); i += 2) put16(i, (i / 40) % 2 ? 12'000 : static_cast<std::uint16_t>(-12'000));
  return wave;
}

// The stream comes from a fresh client for every try: at the engine's smallest period; at the
// period another program holds it at; from a plain IAudioClient at the engine's own period where
// the low-latency stream fails otherwise or there is no IAudioClient3 (before Windows 10).
TEST(WasapiDevice, EachTryHasAFreshClientAndTheStreamGetsThePeriodTheEngineAllows) {
  struct Case {
    const char* name;
    bool client3;
    HRESULT sharedStream;
    std::size_t clients;
    int period;
  } const cases[] = {
      {"the smallest period", true, S_OK, 1, SmallestPeriod},
      {"another program holds the engine", true, Locked, 2, HeldPeriod},
      {"the low-latency stream fails", true, E_OUTOFMEMORY, 2, 0},
      {"no IAudioClient3", false, S_OK, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEndpoint endpoint;
    endpoint.HasClient3 = c.client3;
    endpoint.SharedStreamResult = c.sharedStream;
    FakeEnumerator enumerator;
    enumerator.Default = &endpoint;
    const auto device = MakeWasapiDevice(&enumerator);
    device->AppName = "\u3046\u3049\u3063\u307C\u3093";
    ASSERT_TRUE(device->Open());
    EXPECT_EQ(endpoint.Clients.size(), c.clients);
    const FakeClient& used = *endpoint.Clients.back();
    EXPECT_EQ(used.Period, c.period);
    EXPECT_EQ(used.DisplayName, L"\u3046\u3049\u3063\u307C\u3093") << "the session's name in the volume mixer";
    EXPECT_TRUE(used.IconPath.ends_with(L".exe,0"));
    EXPECT_TRUE(WaitUntil([&] { return used.Started.load(); }, 2s)) << "the held stream starts with silence";
    EXPECT_EQ(endpoint.LoudBytes(), 0u);
    device->Close();
  }
}

// A device that Windows invalidates under a sound (a Bluetooth profile switch, an unplugged
// headset), one whose call fails for a reason the game does not know, and one that is no longer
// the default output are let go at once; the sound asked for plays on the new default.
TEST(WasapiDevice, ALostDeviceIsReplacedAtOnceAndTheSoundPlaysOnTheNewOne) {
  struct Case {
    const char* name;
    HRESULT failure;  // of every call on the first endpoint's stream, from the sound on
  } const cases[] = {
      {"invalidated", AUDCLNT_E_DEVICE_INVALIDATED},
      {"an unknown failure", E_FAIL},
      {"another default output", S_OK},
  };
  const std::vector<std::uint8_t> tone = Tone();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEndpoint first, second;
    FakeEnumerator enumerator;
    enumerator.Default = &first;
    TSoundThread thread([&] { return MakeWasapiDevice(&enumerator); });
    thread.Hold(true);
    thread.Start();
    ASSERT_TRUE(WaitUntil([&] { return thread.HoldsDevice(); }, 2s));
    enumerator.Default = &second;
    if (c.failure != S_OK) {
      first.RenderFailure = c.failure;
      ASSERT_TRUE(thread.Play(tone, false));
    } else {
      ASSERT_TRUE(thread.Play(tone, false));
      enumerator.Watcher.load()->OnDefaultDeviceChanged(eRender, eConsole, L"second");
    }
    EXPECT_TRUE(WaitUntil([&] { return second.LoudBytes() > 0; }, 2s)) << "the sound never reached the new output";
    thread.Stop();
  }
}

// A stream that stops signalling and consuming, with no call failing (Windows invalidated it
// without a default-device change), and one whose session Windows disconnects, are found and
// replaced within 100 ms, and the sound they were playing starts again on the new one.
TEST(WasapiDevice, AStreamThatStopsOrIsDisconnectedIsReplacedWithinATenthOfASecondWithItsSound) {
  const char* const cases[] = {"the stream stops", "the session is disconnected"};
  const std::vector<std::uint8_t> tone = Tone();
  for (const char* name : cases) {
    const std::string c = name;
    SCOPED_TRACE(c);
    FakeEndpoint endpoint;
    FakeEnumerator enumerator;
    enumerator.Default = &endpoint;
    TSoundThread thread([&] { return MakeWasapiDevice(&enumerator); });
    thread.Hold(true);
    thread.Start();
    ASSERT_TRUE(WaitUntil([&] { return thread.HoldsDevice(); }, 2s));
    ASSERT_TRUE(thread.Play(tone, false));
    const auto client = [&](std::size_t i) {
      std::lock_guard lock(endpoint.Mutex);
      return endpoint.Clients.size() > i ? endpoint.Clients[i].get() : nullptr;
    };
    const std::size_t firstIndex = endpoint.Clients.size() - 1;
    FakeClient* first = client(firstIndex);
    ASSERT_TRUE(WaitUntil([&] { return first->Loud > 0; }, 2s));
    const auto stopped = std::chrono::steady_clock::now();
    if (c == "the stream stops") {
      first->Stalled = true;
    } else {
      first->Stalled = true;  // a disconnected stream stops as well
      ASSERT_NE(first->Events.load(), nullptr) << "the session's events are not watched";
      first->Events.load()->OnSessionDisconnected(DisconnectReasonFormatChanged);
    }
    ASSERT_TRUE(WaitUntil([&] { return client(firstIndex + 1) && client(firstIndex + 1)->Loud > 0; }, 2s))
        << "the stream was never replaced";
    const auto found = std::chrono::steady_clock::now() - stopped;
    std::printf("%s -> the sound on a new stream: %lld ms\n", c.c_str(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(found).count()));
    EXPECT_LT(found, 100ms);
    thread.Stop();
  }
}

// A held output that found no output device opens one when Windows adds it.
TEST(WasapiDevice, AHeldOutputOpensADeviceAddedAfterItFoundNone) {
  FakeEndpoint endpoint;
  FakeEnumerator enumerator;
  TSoundThread thread([&] { return MakeWasapiDevice(&enumerator); });
  thread.Hold(true);
  thread.Start();
  ASSERT_TRUE(WaitUntil([&] { return enumerator.Watcher.load() != nullptr; }, 2s));
  EXPECT_FALSE(WaitUntil([&] { return thread.HoldsDevice(); }, 300ms));
  enumerator.Default = &endpoint;
  enumerator.Watcher.load()->OnDeviceAdded(L"added");
  EXPECT_TRUE(WaitUntil([&] { return thread.HoldsDevice(); }, 2s));
  thread.Stop();
}

}  // namespace

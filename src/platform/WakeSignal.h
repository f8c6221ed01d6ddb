// A signal one thread waits on and any other sets without taking a lock: the system's own threads
// (an audio endpoint's notifications) may set it, and those must never wait on the game's locks.
// Signals given while nobody waits are kept as one.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>

#ifdef _WIN32
#include "platform/win32/Win32.h"
#else
#include <semaphore>
#endif

namespace vcl {

class TWakeSignal {
public:
  using Clock = std::chrono::steady_clock;
#ifdef _WIN32
  TWakeSignal() : FEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~TWakeSignal() {
    if (FEvent) ::CloseHandle(FEvent);
  }
  void Signal() { ::SetEvent(FEvent); }
  // Until signalled or until the deadline; a deadline in the past only takes a signal given.
  void WaitUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    ::WaitForSingleObject(FEvent, left <= 0 ? 0 : static_cast<DWORD>(std::min<long long>(left, INFINITE - 1)));
  }
  void Wait() { ::WaitForSingleObject(FEvent, INFINITE); }

private:
  const HANDLE FEvent;
#else
  TWakeSignal() = default;
  void Signal() {
    if (!FSignalled.exchange(true)) FSemaphore.release();
  }
  void WaitUntil(Clock::time_point deadline) {
    if (FSemaphore.try_acquire_until(deadline)) FSignalled = false;
  }
  void Wait() {
    FSemaphore.acquire();
    FSignalled = false;
  }

private:
  std::atomic<bool> FSignalled = false;  // a release is pending: the semaphore never counts past one
  std::binary_semaphore FSemaphore{0};
#endif

public:
  TWakeSignal(const TWakeSignal&) = delete;
  TWakeSignal& operator=(const TWakeSignal&) = delete;
};

}  // namespace vcl

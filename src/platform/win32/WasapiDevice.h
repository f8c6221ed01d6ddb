// The Windows build's audio device: a WASAPI stream in shared mode on the default render
// endpoint, found through the system's device enumerator or, in tests, one of their own.
#pragma once

#include <memory>

#include "platform/SoundThread.h"

struct IMMDeviceEnumerator;

namespace vcl {

// With Enumerator null, the system's (made when the device first opens).
std::unique_ptr<TSoundDevice> MakeWasapiDevice(IMMDeviceEnumerator* Enumerator);

}  // namespace vcl

#include "platform/Resources.h"

#include <cstring>

namespace vcl {

const HINSTANCE HInstance = EmbeddedResources;

std::span<const std::uint8_t> FindResource(HINSTANCE Module, const char* Name) {
  if (Module == nullptr || Name == nullptr) return {};
  for (const TResourceEntry* entry = Module; entry->Name != nullptr; ++entry) {
    if (std::strcmp(entry->Name, Name) == 0) return entry->Data;
  }
  return {};
}

}  // namespace vcl

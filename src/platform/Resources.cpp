#include "platform/Resources.h"

#include <cstring>

namespace vcl {

// The program's module is its table of embedded files.
struct TResourceModule {
  const TResourceEntry* Entries;
};

namespace {
const TResourceModule ProgramModule{EmbeddedResources};
}  // namespace

const HINSTANCE HInstance = &ProgramModule;

std::span<const std::uint8_t> FindResource(HINSTANCE Module, const char* Name) {
  if (Module == nullptr || Name == nullptr) return {};
  for (const TResourceEntry* entry = Module->Entries; entry->Name != nullptr; ++entry) {
    if (std::strcmp(entry->Name, Name) == 0) return entry->Data;
  }
  return {};
}

}  // namespace vcl

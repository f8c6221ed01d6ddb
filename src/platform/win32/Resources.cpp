/*
 * Finds data embedded in a module and converts text between UTF-8 and UTF-16. FindResource widens
 * the name with Wide to look it up. Its span points straight into the module's mapped image, so
 * nothing is copied or freed, and it is valid only while the module stays loaded.
 */
#include "platform/win32/Win32.h"

// The image base of the module this code is linked into: its HMODULE, with no call to make.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace vcl {

const HINSTANCE HInstance = reinterpret_cast<HINSTANCE>(&__ImageBase);

std::span<const std::uint8_t> FindResource(HINSTANCE Module, const char* Name) {
  if (Module == nullptr || Name == nullptr) return {};
  const std::wstring name = Wide(Name);
  const wchar_t* const types[] = {L"WAVE", MAKEINTRESOURCEW(10) /* RT_RCDATA */};
  // WAVE is tried first, so it wins when both types hold the name.
  for (const wchar_t* type : types) {
    HRSRC found = FindResourceW(Win32(Module), name.c_str(), type);
    if (found == nullptr) continue;
    HGLOBAL loaded = LoadResource(Win32(Module), found);  // resources stay mapped with the module
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) return {};
    return {static_cast<const std::uint8_t*>(bytes), SizeofResource(Win32(Module), found)};
  }
  return {};
}

std::wstring Wide(std::string_view Utf8) {
  if (Utf8.empty()) return {};
  const int size = static_cast<int>(Utf8.size());
  // The first call only measures; with an explicit size no terminator is counted or written.
  std::wstring out(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), size, out.data(), static_cast<int>(out.size()));
  return out;
}

std::string Utf8(std::wstring_view Wide) {
  if (Wide.empty()) return {};
  const int size = static_cast<int>(Wide.size());
  // The lengths differ by encoding: a surrogate pair is two units in and four bytes out.
  std::string out(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, Wide.data(), size, nullptr, 0, nullptr, nullptr)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Wide.data(), size, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  return out;
}

}  // namespace vcl

// The Windows program's own resources, as the .rc puts them in: the sounds byte for byte, the
// reticle as a real cursor, the icon and the version information.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Forms.h"
#include "platform/win32/Win32.h"

using namespace vcl;

namespace {
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Win32Resources, SoundsAreTheFilesByteForByte) {
  for (const char* name : {"WAVE_HIT", "WAVE_BONUS"}) {
    SCOPED_TRACE(name);
    const auto bytes = FindResource(HInstance, name);
    const auto file = ReadFile(std::string(RESOURCE_DIR) + "/" + name + ".wav");
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.begin(), file.end()));
  }
  EXPECT_TRUE(FindResource(HInstance, "WAVE_NONE").empty());
}

TEST(Win32Resources, ReticleIsACursorWithItsHotspot) {
  std::unique_ptr<TCursorImage> reticle(LoadCursorA(HInstance, "CURSOR_TARGET"));
  ASSERT_NE(reticle, nullptr);
  EXPECT_NE(reticle->Cursor, nullptr);
  EXPECT_EQ(reticle->Width, 32);
  EXPECT_EQ(reticle->Height, 32);
  EXPECT_EQ(reticle->HotX, 15);
  EXPECT_EQ(reticle->HotY, 15);
  EXPECT_EQ(LoadCursorA(HInstance, "CURSOR_NONE"), nullptr);
}

TEST(Win32Resources, IconAndVersionInformation) {
  EXPECT_NE(FindResourceW(Win32(HInstance), L"MAINICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */), nullptr);
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  DWORD ignored = 0;
  std::vector<std::uint8_t> info(GetFileVersionInfoSizeW(path, &ignored));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, static_cast<DWORD>(info.size()), info.data()));
  const auto value = [&](const wchar_t* key) {
    void* text = nullptr;
    UINT length = 0;
    const std::wstring at = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    if (!VerQueryValueW(info.data(), at.c_str(), &text, &length) || length == 0) return std::string();
    return Utf8(static_cast<const wchar_t*>(text));
  };
  EXPECT_EQ(value(L"ProductName"), "plokplok");
  EXPECT_EQ(value(L"ProductVersion"), "1.0.0");
  EXPECT_EQ(value(L"OriginalFilename"), "plokplok.exe");
  EXPECT_FALSE(value(L"FileDescription").empty());
  EXPECT_EQ(value(L"CompanyName"), "The plokplok developers");
  EXPECT_EQ(value(L"LegalCopyright"), "Copyright (C) 2026 The plokplok developers");
}

// Windows 10 and 11 named in the manifest, and a subsystem version that gets today's frame.
TEST(Win32Resources, ManifestAndSubsystemVersion) {
  HRSRC found = FindResourceW(Win32(HInstance), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
  ASSERT_NE(found, nullptr);
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(Win32(HInstance), found)));
  const std::string manifest(bytes, SizeofResource(Win32(HInstance), found));
  EXPECT_NE(manifest.find(R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)"), std::string::npos);
  EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
  const auto* module = reinterpret_cast<const std::uint8_t*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(module + dos->e_lfanew);
  EXPECT_GE(nt->OptionalHeader.MajorSubsystemVersion, 6);
}
}  // namespace

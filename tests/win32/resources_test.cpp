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
// Takes the resources out of the running program and holds them against the source files in
// RESOURCE_DIR or against fixed values. ReadFile serves the sound and icon tests and gives an
// empty vector for a file that cannot be opened, so both check its size before using the bytes.
// The cursor, version and manifest tests need no file beside the program. No test depends on
// another having run.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Win32Resources, SoundsAreTheFilesByteForByte) {
  for (const char* name : {"WAVE_HIT", "WAVE_BONUS"}) {
    SCOPED_TRACE(name);
    const auto bytes = FindResource(HInstance, name);
    const auto file = ReadFile(std::string(RESOURCE_DIR) + "/" + name + ".wav");
    // Without this, a missing file and a missing resource would both be empty and compare equal.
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

// Each place Windows shows the icon finds an image of its own size in MAINICON, not one scaled:
// the image LookupIconIdFromDirectoryEx picks for a size is that size, as the .ico holds it.
TEST(Win32Resources, IconHasAnImageForEachSizeWindowsShows) {
  const auto module = Win32(HInstance);
  // The group resource is only a directory of the images; the pixels of each lie in an RT_ICON
  // resource of their own, found below by the id the directory gives.
  HRSRC group = FindResourceW(module, L"MAINICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
  ASSERT_NE(group, nullptr);
  auto* directory = static_cast<BYTE*>(LockResource(LoadResource(module, group)));
  const auto file = ReadFile(std::string(RESOURCE_DIR) + "/MAINICON.ico");
  // The .ico header takes six bytes, and the image count is read from the last two of them.
  ASSERT_GT(file.size(), 6u);
  for (const auto& [side, bits] : {std::pair{16, 32}, {24, 32}, {32, 4}, {48, 32}, {256, 32}}) {
    SCOPED_TRACE(side);
    const int id = LookupIconIdFromDirectoryEx(directory, TRUE, side, side, LR_DEFAULTCOLOR);
    HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3) /* RT_ICON */);
    ASSERT_NE(image, nullptr);
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, image)));
    const std::vector<std::uint8_t> stored(bytes, bytes + SizeofResource(module, image));
    // The same bytes as the file's image of that size: find its directory entry by width.
    bool found = false;
    // The 16-byte entries follow the header, so the third one starts at 6 + 16 * 2 = 38. The loop
    // does not stop at a match: every entry of this width must pass the checks.
    for (int i = 0; i < (file[4] | file[5] << 8); ++i) {
      const std::uint8_t* entry = &file[6 + 16 * static_cast<std::size_t>(i)];
      // The width has a single byte, which cannot hold 256; the format writes that as 0.
      if ((entry[0] == 0 ? 256 : entry[0]) != side) continue;
      found = true;
      EXPECT_EQ(entry[6] | entry[7] << 8, bits);
      // Numbers are stored low byte first. The top byte is made unsigned before its shift, since
      // 128 or more moved up 24 bits would not fit a signed int.
      const std::uint32_t size = entry[8] | entry[9] << 8 | entry[10] << 16 | static_cast<std::uint32_t>(entry[11]) << 24;
      const std::uint32_t offset = entry[12] | entry[13] << 8 | entry[14] << 16 | static_cast<std::uint32_t>(entry[15]) << 24;
      // Keeps the comparison below from reading past the end of the file's bytes.
      ASSERT_LE(offset + size, file.size());
      EXPECT_TRUE(std::equal(stored.begin(), stored.end(), file.begin() + offset, file.begin() + offset + size));
    }
    EXPECT_TRUE(found);
    HICON icon = static_cast<HICON>(LoadImageW(module, L"MAINICON", IMAGE_ICON, side, side, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    // GetIconInfo makes new bitmaps that the caller must delete, as is done below.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP mask{};
    GetObjectW(info.hbmMask, sizeof(mask), &mask);
    // The mask is there for every icon, while a black-and-white one has no colour bitmap. Its
    // width is the icon's even then, though its height is doubled.
    EXPECT_EQ(mask.bmWidth, side);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
}

TEST(Win32Resources, VersionInformation) {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  DWORD ignored = 0;
  std::vector<std::uint8_t> info(GetFileVersionInfoSizeW(path, &ignored));
  // The size is 0 for a program without version information, which leaves the vector empty.
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, static_cast<DWORD>(info.size()), info.data()));
  const auto value = [&](const wchar_t* key) {
    void* text = nullptr;
    UINT length = 0;
    // The strings are kept in tables named by language and code page in hex; a key is looked up in
    // this one table only.
    const std::wstring at = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    // A missing key gives an empty string, so the comparisons below fail with a readable value and
    // no null pointer is read.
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
  // Resource bytes have no closing zero, so the length must come from SizeofResource.
  const std::string manifest(bytes, SizeofResource(Win32(HInstance), found));
  EXPECT_NE(manifest.find(R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)"), std::string::npos);
  EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
  const auto* module = reinterpret_cast<const std::uint8_t*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  // A module handle is the address where the program's image is loaded; its DOS header holds the
  // offset of the NT headers.
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(module + dos->e_lfanew);
  EXPECT_GE(nt->OptionalHeader.MajorSubsystemVersion, 6);
}
}  // namespace

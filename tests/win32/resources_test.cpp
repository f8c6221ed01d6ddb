// The Windows program's own resources, as the .rc puts them in: the sounds byte for byte, the
// reticle as a real cursor, the icon and the version information.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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
}
}  // namespace

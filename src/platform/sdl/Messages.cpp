#include <libintl.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/Messages.h"
#include "platform/sdl/MessageCatalogue.h"

namespace vcl {

namespace {
constexpr const char* Domain = "plokplok";

// Found from the program's folder, so the same program finds it wherever the package's prefix is.
std::string CatalogueFolder() {
  std::array<char, 4096> self{};
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) return {};
  const auto folder = std::filesystem::path(std::string(self.data(), static_cast<std::size_t>(length))).parent_path();
  std::error_code error;
  if (std::filesystem::is_directory(folder / "locale", error)) return (folder / "locale").string();
  return (folder / PLOKPLOK_LOCALE_FROM_PROGRAM).lexically_normal().string();
}
}  // namespace

void OpenMessageCatalogue() {
  if (const std::string folder = CatalogueFolder(); !folder.empty()) bindtextdomain(Domain, folder.c_str());
  // UTF-8 whatever the locale's character set, as the terminal and the desktop's logs take it.
  bind_textdomain_codeset(Domain, "UTF-8");
}

std::string Translation(const char* Message) { return dgettext(Domain, Message); }

}  // namespace vcl

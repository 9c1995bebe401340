#include "engine/assets.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace sb {

namespace {
std::optional<std::filesystem::path>& Override() {
  static std::optional<std::filesystem::path> root;
  return root;
}
}  // namespace

std::filesystem::path Assets::Root() {
  if (Override()) return *Override();
  if (const char* env = std::getenv("SWITCHBACK_ASSETS_DIR"); env && *env) return env;
#ifdef SWITCHBACK_ASSETS_DIR
  return SWITCHBACK_ASSETS_DIR;
#else
  return "assets";
#endif
}

void Assets::SetRoot(std::filesystem::path root) { Override() = std::move(root); }

std::vector<std::filesystem::path> Assets::List(std::string_view folder, std::string_view extension) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(Path(folder), ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == extension) out.push_back(it->path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace sb

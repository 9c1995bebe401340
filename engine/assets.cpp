#include "engine/assets.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "engine/log.h"

namespace sb {

namespace {
// Where the install's read-only files are: the process's, shared by every game in it.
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
  namespace fs = std::filesystem;
  std::vector<fs::path> out;
  const fs::path where = Path(folder);
  std::error_code ec;
  auto it = fs::directory_iterator(where, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    // A symlink loop or dangling link among the files is skipped, never thrown.
    std::error_code entryEc;
    if (it->is_regular_file(entryEc) && it->path().extension() == extension) out.push_back(it->path());
  }
  if (ec)
    Log::Warning("Asset folder " + where.string() + " cannot be read (" + ec.message() + ")");
  else if (out.empty())
    Log::Warning("Asset folder " + where.string() + " holds no " + std::string(extension) + " file");
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace sb

/*
 * Finds the folder of read-only game data and lists the files in it. Root() takes the first source
 * that answers: the root given to SetRoot, the installed share folder, the environment variable,
 * then the built-in fallback. List() resolves its folder through Root() on each call, so a new
 * root affects later lookups while paths already handed out stay as they were.
 */
#include "engine/assets.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "engine/file_system.h"
#include "engine/log.h"

namespace sb {

namespace {
// Where the install's read-only files are: the process's, shared by every game in it.
std::optional<std::filesystem::path>& Override() {
  static std::optional<std::filesystem::path> root;
  return root;
}

// An installed game's assets: ../share/switchback beside the binary's folder.
std::optional<std::filesystem::path> InstalledRoot() {
#ifdef __EMSCRIPTEN__
  return std::nullopt;
#else
  // Searched once and kept for the life of the process, a failed search included.
  static const std::optional<std::filesystem::path> root = [] () -> std::optional<std::filesystem::path> {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    // /opt/g/bin/switchback gives /opt/g/share/switchback: the first parent_path() drops the
    // binary's name, the second its folder.
    std::filesystem::path share = self.parent_path().parent_path() / "share" / "switchback";
    if (!std::filesystem::is_regular_file(share / "settings.json", ec)) return std::nullopt;
    return share;
  }();
  return root;
#endif
}

}  // namespace

std::filesystem::path Assets::Root() {
  if (Override()) return *Override();
  if (std::optional<std::filesystem::path> installed = InstalledRoot()) return *installed;
  // A variable set to an empty string counts as unset.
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
  if (std::optional<std::vector<fs::path>> copied = files::CopiedFolder(where)) {
    for (const fs::path& p : *copied)
      if (p.extension() == extension) out.push_back(p);
    if (out.empty()) Log::Warning("Asset folder " + where.string() + " holds no " + std::string(extension) + " file");
    return out;
  }
  std::error_code ec;
  auto it = fs::directory_iterator(where, ec);
  // A failed open or increment ends the loop through ec instead of throwing; files found before
  // the failure are still returned.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    // A symlink loop or dangling link among the files is skipped, never thrown.
    std::error_code entryEc;
    if (it->is_regular_file(entryEc) && it->path().extension() == extension) out.push_back(it->path());
  }
  if (ec)
    Log::Warning("Asset folder " + where.string() + " cannot be read (" + ec.message() + ")");
  else if (out.empty())
    Log::Warning("Asset folder " + where.string() + " holds no " + std::string(extension) + " file");
  // Directory iteration has no specified order, so sorting keeps the load order the same between
  // machines.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace sb
